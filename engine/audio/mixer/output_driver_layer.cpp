/*
 * Holds one process-wide output driver layer pointer, null until a caller sets it.
 */
#include "audio/mixer/output_driver.h"

namespace vorlak::audio::mixer {
namespace {

OutputDriverLayer* currentLayer = nullptr;

}  // namespace

void UseOutputDriverLayer(OutputDriverLayer* layer) { currentLayer = layer; }

OutputDriverLayer* CurrentOutputDriverLayer() { return currentLayer; }

}  // namespace vorlak::audio::mixer
