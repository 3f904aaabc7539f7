// Lookup of the whole-surface and stylised pass entry points by name.

#include "shaders/compositor/pass_kernel_entries.h"

namespace shaders::compositor::detail {

const KernelEntry* FindPassKernel(std::string_view name, MathMode mode) {
  const KernelEntry* entries[] = {
      &SmallGaussianBlurEntry(), &KawaseBlurEntry(),        &LookPyramidEntry(mode),
      &OutputEffectEntry(mode),  &OutputLutEntry(),         &ShutterMixEntry(mode),
      &ParticlePassEntry(mode),  &ApertureLayerEntry(mode), &FilmEmulationEntry(mode),
      &AnalogTvEntry(mode),
      &ReceiverEntry(mode),
      &ChromaticZoomEntry(mode),
      &PictureTubeEntry(mode),
      &SwirlBokehEntry(mode),
  };
  for (const KernelEntry* entry : entries) {
    if (entry->name == name) return entry;
  }
  return nullptr;
}

}  // namespace shaders::compositor::detail
