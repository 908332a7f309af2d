// Every feeder thread alive, so that tests can give each a turn.
#pragma once

namespace vorlak::audio::drivers {

class FeederThread;

class FeederRegistry {
 public:
  static void Add(FeederThread* feeder);
  static void Remove(FeederThread* feeder);
  // One turn of every feeder alive, in turn.
  static void RunEveryFeederOnce();
};

}  // namespace vorlak::audio::drivers
