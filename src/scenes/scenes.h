// The scenes of the graphics show, in the order the programme plays them. Each one draws on what
// the one before left on the surface.
#pragma once

#include <cstdint>
#include <string_view>

namespace intro {

void ShowCentreDot();
void GrowCentreLine();
void SplitToFrame();
void ShowTitleCard();
void RunFountain();
void CloseFrame();
void RunBouncingLine();
void ShowCaptionCard(std::string_view text);
void WipeToBlack();
void RunLineSnakes(std::int16_t ring_length);
void RunSquareSpiral();
void ShowCredits();

}  // namespace intro
