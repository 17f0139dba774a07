// The formats and their decoders, over the system's codec libraries.
#include "picture_decoder.h"

namespace pic {

const Decoder* const kDecoders[] = {&kJpegDecoder, &kPngDecoder, &kWebpDecoder, &kTiffDecoder,
                                    &kHeifDecoder};
const size_t kDecoderCount = sizeof kDecoders / sizeof kDecoders[0];

}  // namespace pic
