// The kitty encoder: RGB bytes, deflated by zlib at its fastest level (the picture is large flat
// areas, which the fastest level already packs well), in base64, split into the protocol's chunks
// of 4096 characters.
#include "platform/terminal_display/kitty_encoder.h"

#include <zlib.h>

#include <vector>

namespace intro::terminal_display {
namespace {

// A multiple of 4, so a cut never splits a base64 group: each full chunk decodes to 3072 whole
// bytes.
constexpr std::size_t kChunkLength = 4096;
// Sent with every frame, so a new picture replaces the last one instead of piling up in the
// terminal.
constexpr int kImageId = 1;

std::string Base64(const std::vector<unsigned char>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 2 < bytes.size(); at += 3) {
    const unsigned value = bytes[at] << 16 | bytes[at + 1] << 8 | bytes[at + 2];
    out += kDigits[value >> 18];
    out += kDigits[(value >> 12) & 63];
    out += kDigits[(value >> 6) & 63];
    out += kDigits[value & 63];
  }
  // One byte left over gives two digits and "==", two bytes give three digits and "=".
  if (at < bytes.size()) {
    const bool two = at + 1 < bytes.size();
    const unsigned value = bytes[at] << 16 | (two ? bytes[at + 1] << 8 : 0);
    out += kDigits[value >> 18];
    out += kDigits[(value >> 12) & 63];
    out += two ? kDigits[(value >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string EncodeKittyImage(const IndexedPicture& picture, const Colours& colours) {
  std::vector<unsigned char> rgb;
  rgb.reserve(picture.colour_numbers.size() * 3);
  for (const std::uint8_t colour : picture.colour_numbers) {
    rgb.push_back(colours[colour].red);
    rgb.push_back(colours[colour].green);
    rgb.push_back(colours[colour].blue);
  }
  // The worst-case size, so the output always fits; compress2 then overwrites it with the length
  // really used, to which the buffer is cut.
  uLongf packed_length = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<unsigned char> packed(packed_length);
  compress2(packed.data(), &packed_length, rgb.data(), static_cast<uLong>(rgb.size()), 1);
  packed.resize(packed_length);
  const std::string payload = Base64(packed);

  std::string out;
  // 5000 characters go out as 4096 with m=1, then 904 with m=0. The test for 0 lets even an empty
  // payload send one closing chunk.
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kChunkLength) {
    const bool more = at + kChunkLength < payload.size();
    out += "\x1b_G";
    // Only the first chunk describes the image. q=2 keeps the terminal from answering into the
    // program's input, and C=1 leaves the cursor where it was.
    if (at == 0) {
      out += "a=T,f=24,o=z,i=" + std::to_string(kImageId) +
             ",p=1,q=2,C=1,s=" + std::to_string(picture.width_px) +
             ",v=" + std::to_string(picture.height_px) + ',';
    }
    out += more ? "m=1;" : "m=0;";
    out.append(payload, at, kChunkLength);
    out += "\x1b\\";
  }
  return out;
}

}  // namespace intro::terminal_display
