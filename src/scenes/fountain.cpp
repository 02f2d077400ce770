// The particle fountain: fifteen red one-pixel particles shot up from a source below the centre,
// pulled down frame by frame and reborn at the source once they leave the screen. It plays over
// the title card and erases each particle in black, so it pits the card where particles pass.
#include <array>
#include <cstdint>

#include "machine/graph.h"
#include "machine/pause.h"
#include "machine/random.h"
#include "scenes/colours.h"
#include "scenes/scenes.h"
#include "scenes/title_frame.h"

namespace intro {
namespace {

constexpr int kParticleCount = 15;
constexpr int kFrameCount = 250;
constexpr std::int16_t kSourceX = kCentreX;
constexpr std::int16_t kSourceY = 400;
constexpr std::uint16_t kFramePauseMs = 70;
constexpr std::int16_t kPullPerFrame = 2;
// Sideways speeds -5 to 4 and upward ones 0 to 29 pixels per frame.
constexpr std::uint16_t kDxChoices = 10;
constexpr std::int16_t kLowestDx = -5;
constexpr std::uint16_t kRiseChoices = 30;
// A velocity that comes out as zero is replaced on either axis; the dy replacement points down,
// so such a particle drops straight out through the bottom edge.
constexpr std::int16_t kZeroDxReplacement = 15;
constexpr std::int16_t kZeroDyReplacement = 15;

struct Particle {
  std::int16_t x;
  std::int16_t y;
  std::int16_t dx;
  std::int16_t dy;
};

// Slot 0 is unused so that the particles keep their numbers 1 to 15.
using Particles = std::array<Particle, kParticleCount + 1>;

// The draw for dx comes before the one for dy, so one seed gives one fountain.
void Spawn(Particle& particle) {
  particle.x = kSourceX;
  particle.y = kSourceY;
  particle.dx = static_cast<std::int16_t>(RandomBelow(kDxChoices)) + kLowestDx;
  if (particle.dx == 0) particle.dx = kZeroDxReplacement;
  particle.dy = -static_cast<std::int16_t>(RandomBelow(kRiseChoices));
  if (particle.dy == 0) particle.dy = kZeroDyReplacement;
}

// The edges themselves count as outside, so only pixels on the surface are ever drawn or erased.
bool IsVisible(const Particle& particle) {
  return particle.x < kSurfaceWidthPx && particle.x > 0 && particle.y > 0 &&
         particle.y < kSurfaceHeightPx;
}

}  // namespace

// A particle that leaves is reborn in the next frame's move pass and shown from the frame after,
// so it loses one frame between leaving and showing again.
void RunFountain() {
  SeedRandomFromClock();
  Particles particles{};
  for (int k = 1; k <= kParticleCount; ++k)
    Spawn(particles[k]);

  for (int frame = 1; frame <= kFrameCount; ++frame) {
    for (int k = 1; k <= kParticleCount; ++k) {
      const Particle& particle = particles[k];
      if (IsVisible(particle)) PutPixel(particle.x, particle.y, kRed);
    }
    Pause(kFramePauseMs);
    for (int k = 1; k <= kParticleCount; ++k) {
      Particle& particle = particles[k];
      if (IsVisible(particle)) {
        PutPixel(particle.x, particle.y, kBlack);
        particle.x += particle.dx;
        particle.y += particle.dy;
        particle.dy += kPullPerFrame;
      } else {
        Spawn(particle);
      }
    }
  }
}

}  // namespace intro
