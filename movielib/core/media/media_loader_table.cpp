// Which loader reads each kind of medium. A kind added to the library
// names its loaders here.
#include "media/media_loaders.h"

#include "mpeg/mpeg_media.h"
#include "music/music_media.h"
#include "sound/sound_media_loading.h"
#include "sprite/sprite_media.h"
#include "text/text_media.h"
#include "video/video_media.h"

namespace cincore {

const MediaLoaders& TheMediaLoaders() {
  static const MediaLoaders loaders{
      .video = VideoMediaLoad,
      .sound = SoundMediaLoad,
      .text = TextMediaLoad,
      .sprite = SpriteMediaLoad,
      .mpeg = MPEGMediaLoad,
      .music = MusicMediaLoad,
      .aviVideo = VideoMediaLoadAVI,
      .aviSound = SoundMediaLoadAVI,
  };
  return loaders;
}

}  // namespace cincore
