/*
 * Picks a decompression session's image codec and forwards codec and surface calls through the
 * services' generic component call. ChooseCodec walks the codecs registered for the session's
 * codec type, reusing the session's own open instance when it comes up. Each candidate is asked
 * for its info and prepared with the session's parameter block while that block points at the
 * candidate's own decode parameters. Candidates are ranked by output kind and the best is kept
 * while the rest are closed. Close also clears the session's codec fields whenever the instance it
 * closes is the session's current codec.
 */
#include "imaging/session_codecs.h"

#include <optional>

namespace movielib::imaging {
namespace {

constexpr std::int16_t kSurfaceGetInfo = 1;

struct SurfaceInfoArgs {
  ComponentInstance instance;
  RECT* image;
  const RECT* screen;
};

struct Candidate {
  ComponentId component = 0;
  ComponentInstance instance = 0;
  CinCodecInfo info{};
  CinCodecDecodeParams decodeParams{};
  int rank = 0;
};

// A speed of 0 counts as 65536, so at equal rank it loses to any codec reporting a lower speed.
std::uint32_t Speed(const Candidate& candidate) { return candidate.info.speed == 0 ? 65536u : candidate.info.speed; }

// Whether the candidate beats the best so far.
bool Prefer(const std::optional<Candidate>& best, const Candidate& candidate) {
  // A rank outside 1 to 3 is recorded as a bad session and is never chosen.
  if (candidate.rank < 1 || candidate.rank > 3) {
    Services().RecordError(kSessionBadSession);
    return false;
  }
  if (!best) return true;
  if (candidate.rank != best->rank) return candidate.rank > best->rank;
  return Speed(candidate) < Speed(*best);
}

void Close(DecompressionSession& session, ComponentInstance instance) {
  Services().CloseComponentInstance(instance);
  if (instance == session.codec) {
    session.codec = 0;
    session.codecComponent = 0;
  }
}

// Spins until the busy query answers 0 or less.
void WaitWhileBusy(ComponentInstance instance) {
  CinInstanceArgs busy{instance};
  while (instance != 0 && CodecCall(kCodecBusy, &busy) > 0) {
  }
}

}  // namespace

std::int32_t CodecCall(std::int16_t selector, void* args) {
  return Services().CallComponent(kCinImageCodec, selector, args);
}

void SurfaceGetInfo(ComponentInstance instance, RECT* image, const RECT* screen) {
  SurfaceInfoArgs args{instance, image, screen};
  Services().CallComponent(kCinVideoHardware, kSurfaceGetInfo, &args);
}

std::int32_t ChooseCodec(DecompressionSession& session) {
  ComponentPattern pattern;
  pattern.type = CIN_IMAGE_CODEC_TYPE;
  pattern.subType = session.native.codecType;
  std::optional<Candidate> best;
  for (ComponentId c = Services().FindNextComponent(0, pattern); c != 0 && c != kRegistryUnreachable;
       c = Services().FindNextComponent(c, pattern)) {
    Candidate candidate;
    candidate.component = c;
    // Reusing the session's open codec keeps it from being opened a second time.
    candidate.instance =
        c == session.codecComponent && session.codec != 0 ? session.codec : Services().OpenComponent(c);
    if (candidate.instance == 0 || candidate.instance == kRegistryUnreachable) continue;
    CinCodecInfoArgs info{candidate.instance, &candidate.info};
    if (CodecCall(kCodecGetInfo, &info) != 0) {
      Close(session, candidate.instance);
      continue;
    }
    // Prepare fills the candidate's own decode parameters; the pointer is reset to the session's
    // copy after the loop.
    session.params.decodeParams = &candidate.decodeParams;
    // Waits on the session's current codec, not on the candidate.
    WaitWhileBusy(session.codec);
    session.params.instance = candidate.instance;
    const std::int32_t answer = CodecCall(kCodecPrepare, &session.params);
    if (answer != 0 && answer != kCodecAcceptedWithChanges) {
      Close(session, candidate.instance);
      continue;
    }
    const bool writesVideoMemory = (candidate.decodeParams.flags & kCodecWritesVideoMemory) != 0;
    candidate.rank = session.direct && writesVideoMemory ? kOutputDirect : candidate.decodeParams.outputKind;
    if (Prefer(best, candidate)) {
      // If the displaced best is the session's own codec, Close also clears the session's codec
      // fields; they are set again from the winner below.
      if (best) Close(session, best->instance);
      best = candidate;
    } else {
      Close(session, candidate.instance);
    }
  }
  session.params.decodeParams = &session.decodeParams;
  if (!best) return kSessionNoCodec;
  session.info = best->info;
  session.decodeParams = best->decodeParams;
  session.codecComponent = best->component;
  session.codec = best->instance;
  session.params.instance = best->instance;
  session.outputMode = best->decodeParams.outputKind;
  session.params.outputMode = session.outputMode;
  return 0;
}

}  // namespace movielib::imaging
