// The credits card: the closing line, then ten credit lines coming up one every two seconds, then
// a long hold on the finished card. It is drawn in colour number 4 under whatever palette the
// show has left, so the card shows in whatever colour entry 4 last received, black included.
#include <array>
#include <cstdint>
#include <string_view>

#include "machine/graph.h"
#include "machine/pause.h"
#include "scenes/scenes.h"

namespace intro {
namespace {

constexpr std::uint16_t kCardColor = 4;
constexpr std::uint16_t kCardTextSize = 2;

constexpr std::int16_t kClosingLineXPx = 35;
constexpr std::int16_t kClosingLineYPx = 120;
constexpr std::string_view kClosingLine = "I HoPe You eNJoYeD My PRoDuCTioN !!!";

constexpr int kCreditCount = 10;
constexpr std::int16_t kCreditXPx = 40;
constexpr std::int16_t kFirstCreditYPx = 250;
constexpr std::int16_t kCreditSpacingPx = 20;
// Credits are numbered from 1; slot 0 is unused.
constexpr std::array<std::string_view, kCreditCount + 1> kCredits = {
    "",
    "aMaZiNG CoDiNG ........... VEX-GLORB",
    "WoNDeRFuLL BLaCK GFX ..... VEX-GLORB",
    "PRoFeSioNNal DeSiGN ...... VEX-GLORB",
    "eXTRa SouND .............. VEX-GLORB",
    "CoMPiLeD BY .............. VEX-GLORB",
    "PRoDuCTioN SuPeRViSoR .... VEX-GLORB",
    "eXTeRNaL ReLaTioNZ ....... VEX-GLORB",
    "SPeCiaL eFFeCTS .......... VEX-GLORB",
    "SPoNSoRiSeD By ........... VEX-GLORB",
    "MoRaL SuPPoRT ............ VEX-GLORB",
};

constexpr std::uint16_t kClosingLinePauseMs = 5000;
constexpr std::uint16_t kCreditPauseMs = 2000;
constexpr std::uint16_t kFinishedCardPauseMs = 8000;

}  // namespace

void ShowCredits() {
  SetColor(kCardColor);
  SetTextStyle(DefaultFont, HorizDir, kCardTextSize);
  OutTextXY(kClosingLineXPx, kClosingLineYPx, kClosingLine);
  Pause(kClosingLinePauseMs);
  for (int credit = 1; credit <= kCreditCount; ++credit) {
    const auto y_px = static_cast<std::int16_t>(kFirstCreditYPx + kCreditSpacingPx * (credit - 1));
    OutTextXY(kCreditXPx, y_px, kCredits[credit]);
    Pause(kCreditPauseMs);
  }
  Pause(kFinishedCardPauseMs);
}

}  // namespace intro
