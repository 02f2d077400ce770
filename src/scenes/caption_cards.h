// The two captions the show holds up on its caption card, in the order it plays them.
#pragma once

#include <string_view>

namespace intro {

inline constexpr std::string_view kFirstCaption = "MoRe LiNeZ,MoRe DiFFiCuLT ? Ok Ok.";
inline constexpr std::string_view kSecondCaption = "WaTCH THe CeNTeR CaRReFuLLY !##!?!";

}  // namespace intro
