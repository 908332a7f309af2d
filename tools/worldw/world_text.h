// The readable description of a sample world, one statement per line
// ("#" starts a comment). Blocks end with "end".
//
//   settings FILE            lines of an INI file up to "end"
//   contents FILE label L    the contents file: disc 1 labelled L, and for
//                            every stack its archives as one set
//   disc N label L           game disc N (2 and up) labelled L; its files
//                            are written into the folder "discs/L"
//   archive PATH             an archive outside the stacks (the extras, or a
//                            file the game requires that the world has
//                            nothing for); bitmaps below go into it
//   bitmap ID CODING W H     as in a stack (the inventory's pictures)
//   include FILE             another description (named relative to this
//                            one's folder) read in place of the line
//   stack NAME               a stack (its name goes into its NAME 5 first)
//     archive PATH [disc N]  resources below go into this archive, which
//                            lies on disc N (the stack's set is then on
//                            that disc) rather than in the program folder
//     names KIND NAME...     KIND: cards hotspots externals variables stacks
//     card INDEX [name N] [zip] [id GLOBALID]
//       script EVENT         load close idle open update, or a number
//         COMMAND...
//       end
//       hotspot BLSTID [name N] rect L T R B [cursor C] [index I]
//               [transition T] [flags F]
//         script EVENT       mousedown pressed mouseup enter within leave
//         ...
//       end
//       picture N BMPID [rect L T R B]        PLST entry
//       movie N W1..W10                       MLST entry: tMOV id, movie code,
//                                             left, top, range start, time,
//                                             range end, loop, volume, rate
//       sounds N fade F loop L scale S hold H : ID VOLUME BALANCE ...  SLST
//       switch N ENABLE BLSTID                BLST entry
//       water N SFXEID                        FLST entry
//       anim N W1..W5                         ALST entry
//     end
//     bitmap ID CODING WIDTH HEIGHT [name N]  CODING: card plain rle lz
//       fill COLOR | rect L T R B COLOR | gradient L T R B TOP BOTTOM
//     end
//     tone ID HERTZ MS [rate R] [volume V] [loop] [name N]
//                            (a name lets code find the resource by name)
//     sfxe ID rect L T R B [fps F] [frames N] [amplitude A] [ripple]
//                            water rows displaced by a moving wave (copy
//                            runs), or with "ripple" a widening ring over
//                            an area of the rect's size (displacement runs)
//     movie ID WIDTH HEIGHT [fps F] [form moov|avi] [name N]   a tMOV
//                            movie, found by its name too when it has one
//       frame [count N]      a picture shown for N frames, drawn (as
//         fill ...           bitmaps are) over the frame before it
//       end
//       sound HERTZ [rate R] [volume V]   a tone as long as the frames
//     end
//     movie ID WIDTH HEIGHT form mpeg stream FILE   a tMOV MPEG-1 system
//     end                    stream, one of the MPEG test movies the build
//                            encodes (tools/moview/mpeg_test_movies.cmake)
//   end
//
// Commands: goto CARD; gostack STACK GLOBALID; soundset fade F loop L
// scale S hold H : ID VOLUME BALANCE ...; sound ID VOLUME [deferred];
// stopsounds all|fore|back; case VARIABLE / when VALUE|default ... / end;
// set VAR VALUE; add VAR N; sub VAR N; bitmap ID; bitmaprect ID L T R B;
// enable BLSTID; disable BLSTID; cursor ID; sleep MS; external NAME ARGS...;
// effect CODE [L T R B]; refresh; lock; unlock; picture N; playsounds N;
// playmovie N; switch N; water N; zip; op OPCODE WORDS... (any opcode).
// A name with blanks stands in double quotes ("STAK STARTER").
// Variables, externals and stacks are named; their NAME indexes are given
// in order of first mention.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>

#include "world.h"

namespace worldw {

struct DescriptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws DescriptionError naming the source and line.
World ReadWorldText(std::istream& in, const std::string& sourceName);

}  // namespace worldw
