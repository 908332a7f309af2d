// The picture selectors over the interpreter and the drawing of parts:
// each clears the pending picture error first and records its result as
// the client's error.
#pragma once

#include <cstdint>

namespace cincore {

std::int32_t OpenPictureFileRoutine(void* args);
std::int32_t ClosePictureFileRoutine(void* args);
std::int32_t DisposePictureRoutine(void* args);
std::int32_t DrawPictureToDCRoutine(void* args);
std::int32_t DrawPictureDataRoutine(void* args);
std::int32_t GetPictureDataInfoRoutine(void* args);
std::int32_t GetPictureDataDescriptionRoutine(void* args);
std::int32_t NewPictureFromDataRoutine(void* args);
std::int32_t GetPictureDescriptionRoutine(void* args);

}  // namespace cincore
