// What a fixture data handler saw since it was loaded; its export
// `FixtureDataHandlerEvents` answers the address.
#pragma once

namespace cincore::test_support {

struct DataHandlerFixtureEvents {
  int opens;  // instances opened (component open selector)
  int closes;
  int canUseQuestions;
  int opensForRead;
  int reads;
  int tasks;
};
using DataHandlerFixtureEventsProc = DataHandlerFixtureEvents* (*)();

}  // namespace cincore::test_support
