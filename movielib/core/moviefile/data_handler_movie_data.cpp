/*
 * Serves a movie file's bytes to the movie readers through a data-handler record. Each call looks
 * up the record's handler instance, gives an error when there is none, and otherwise forwards to
 * the matching data_handler call, narrowing its 32-bit result to the library's 16-bit error.
 */
#include "core/moviefile/data_handler_movie_data.h"

#include "core/moviefile/movie_file_errors.h"
#include "datahandler/data_handler_record.h"
#include "datahandler/handler_calls.h"

namespace cincore {
namespace {

// Handler errors are the library's 16-bit errors carried in 32 bits.
std::int16_t Narrow(std::int32_t error) { return static_cast<std::int16_t>(error); }

}  // namespace

std::int16_t DataHandlerMovieData::Read(std::uint32_t offset, void* destination, std::uint32_t count) {
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record_);
  if (instance == 0) return movielib::core::moviefile::kNotAMovie;
  return Narrow(data_handler::Read(instance, destination, offset, count));
}

std::int16_t DataHandlerMovieData::GetSize(std::uint32_t* size) {
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record_);
  if (instance == 0) return movielib::core::moviefile::kNotAMovie;
  return Narrow(data_handler::GetSize(instance, size));
}

std::int16_t DataHandlerMovieData::HintRange(std::uint32_t offset, std::uint32_t size) {
  const ComponentInstance instance = InstanceOfDataHandlerRecord(record_);
  // A failed hint gives kDataElsewhere rather than kNotAMovie, as the header notes.
  if (instance == 0) return movielib::core::moviefile::kDataElsewhere;
  return Narrow(data_handler::HintRange(instance, offset, size));
}

}  // namespace cincore
