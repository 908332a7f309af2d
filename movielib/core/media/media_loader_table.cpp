// Which loader reads each kind of medium. A kind added to the library
// names its loaders here.
#include "media/media_loaders.h"

#include "video/video_media.h"

namespace cincore {

const MediaLoaders& TheMediaLoaders() {
  static const MediaLoaders loaders{
      .video = VideoMediaLoad,
      .sound = nullptr,
      .text = nullptr,
      .sprite = nullptr,
      .mpeg = nullptr,
      .music = nullptr,
      .aviVideo = VideoMediaLoadAVI,
      .aviSound = nullptr,
  };
  return loaders;
}

}  // namespace cincore
