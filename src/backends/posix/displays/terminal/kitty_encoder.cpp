// The kitty encoder: RGB bytes, deflated by zlib at its fastest level (the picture is large flat
// areas, which the fastest level already packs well), in base64, split into the protocol's chunks
// of 4096 characters.
#include "backends/posix/displays/terminal/kitty_encoder.h"

#include <zlib.h>

#include <utility>
#include <vector>

namespace intro::terminal_display {
namespace {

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

std::string KittyChunks(std::string_view control, std::string_view payload) {
  std::string out;
  std::size_t at = 0;
  do {
    const std::string_view chunk = payload.substr(at, kKittyChunkLength);
    out += "\x1b_G";
    if (at == 0) {
      out += control;
      out += ',';
    }
    at += chunk.size();
    out += at < payload.size() ? "m=1;" : "m=0;";
    out += chunk;
    out += "\x1b\\";
  } while (at < payload.size());
  return out;
}

std::string EncodeKittyImage(const IndexedPicture& picture, const Colours& colours) {
  std::vector<unsigned char> rgb;
  rgb.reserve(picture.colour_numbers.size() * 3);
  for (const std::uint8_t colour : picture.colour_numbers) {
    rgb.push_back(colours[colour].red);
    rgb.push_back(colours[colour].green);
    rgb.push_back(colours[colour].blue);
  }
  std::string control = "a=T,f=24,";
  uLongf packed_length = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<unsigned char> packed(packed_length);
  // Where zlib fails (it can run out of memory), the pixels go as they are.
  if (compress2(packed.data(), &packed_length, rgb.data(), static_cast<uLong>(rgb.size()), 1) ==
      Z_OK) {
    packed.resize(packed_length);
    control += "o=z,";
  } else {
    packed = std::move(rgb);
  }
  control += "i=" + std::to_string(kImageId) +
             ",p=1,q=2,C=1,s=" + std::to_string(picture.width_px) +
             ",v=" + std::to_string(picture.height_px);
  return KittyChunks(control, Base64(packed));
}

}  // namespace intro::terminal_display
