// The props of the farm as the world art paints them, each family of kinds a function.

#include <algorithm>
#include <cmath>

#include "app/screen/art/paint.hpp"
#include "app/screen/art/pen.hpp"
#include "app/screen/art/world_art.hpp"
#include "platform/game_object.hpp"

namespace screen::art {

using engine::Color;
using engine::PropKind;

namespace {

// The wheel is centred on (u, w) with half-sizes hu and hw in the pen's frame. `rolled` counts
// turns, and just its fraction affects the picture, so it may grow without limit.
void paint_wheel(Pen& pen, float u, float w, float hu, float hw, float rolled) {
  const Color tyre = rgb(0.22f, 0.16f, 0.1f);
  pen.quad(u - hu, u + hu, w - hw, w + hw, rgb(0.45f, 0.3f, 0.15f), tyre);
  // Spokes seen edge-on: bands that run along the wheel as it turns.
  for (int k = 0; k < 3; ++k) {
    // Three bands a third of a turn apart; `fract` keeps t in 0 to 1 for negative `rolled` too.
    const float t = fract(rolled + static_cast<float>(k) / 3.0f);
    // With `rolled` at 0 the three t are 0, 1/3 and 2/3, which puts the bands at s = 1, 0.5 and
    // -0.5. The cosine bunches them near the wheel's ends, as on a round wheel.
    const float s = std::cos(t * kTau / 2);  // -1..1 over half a turn
    // The 0.85 leaves room for the band's own half-length of 0.1, so a spoke stays inside the
    // tyre: 0.95 of hw at most.
    const float ww = w + s * hw * 0.85f;
    pen.quad(u - hu, u + hu, ww - hw * 0.1f, ww + hw * 0.1f, tyre);
  }
}

// The head points to +w and the tail to -w. Parts are painted from the bottom up, so the order of
// the calls decides what covers what.
void paint_horse(Pen& pen, Color coat, float rolled) {
  const Color dark = shade(coat, 0.6f);
  // The legs swing twice per unit of `rolled`, by at most 0.12 of the half-length. At 0 the swing
  // is 0, so a horse that has not moved stands square.
  const float gait = std::sin(rolled * kTau * 2) * 0.12f;
  // Legs, swinging as it walks.
  pen.quad(-0.75f, -0.35f, 0.35f + gait, 0.55f + gait, dark);
  // Diagonal legs share a sign: this one moves with the hind leg on the other side, and the
  // remaining two move against them.
  pen.quad(0.35f, 0.75f, 0.35f - gait, 0.55f - gait, dark);
  pen.quad(-0.75f, -0.35f, -0.55f - gait, -0.35f - gait, dark);
  pen.quad(0.35f, 0.75f, -0.55f + gait, -0.35f + gait, dark);
  // Painted after the legs, so they show just where they stick out past the body.
  pen.oval(0, -0.05f, 0.8f, 0.62f, coat, dark);                     // body
  pen.oval(0, 0.62f, 0.38f, 0.34f, coat, dark);                     // neck
  pen.oval(0, 0.9f, 0.28f, 0.16f, shade(coat, 0.85f), dark);        // head
  pen.quad(-0.1f, 0.1f, 0.2f, 0.8f, rgb(0.15f, 0.1f, 0.06f));       // mane
  pen.quad(-0.08f, 0.08f, -1.0f, -0.62f, rgb(0.15f, 0.1f, 0.06f));  // tail
}

// Paints dust, shafts, wheels, bed and horses in that order, each over the one before. A `body` of
// alpha 0 means plain wood; `horses` is 0 when no team is to be drawn with the cart.
void paint_cart(Pen& pen, Color body, Motion m, int horses) {
  const Color wood = body.a > 0 ? body : rgb(0.6f, 0.4f, 0.2f);
  const Color edge = shade(wood, 0.55f);
  const float rolled = m.rolled / 2.5f;  // a wheel 0.8 m across turns once in 2.5 m
  // Below this speed there is no dust at all. Above it the count is twice the speed, cut to a
  // whole number: 0.4 gives 0, raised to 1; 1.7 gives 3; from 2.5 on it stays at 5.
  if (m.speed > 0.3f) {
    // Dust behind the wheels, more of it the faster the cart goes.
    const int puffs = std::clamp(static_cast<int>(m.speed * 2), 1, 5);
    for (int k = 0; k < puffs; ++k) {
      // A puff's age t comes from the distance rolled, so no puff has to be stored between frames.
      // Each one starts again about every 1.4 m, and the k / puffs term spreads their ages evenly.
      const float t = fract(m.rolled * 0.7f + static_cast<float>(k) / static_cast<float>(puffs));
      const float side = k % 2 ? 0.75f : -0.75f;
      // With age a puff drifts back from w = -1.05 to -1.65, grows from 0.18 to 0.48 m and fades
      // out, so its restart at t = 0 follows an invisible end. The place is in footprint units but
      // the radius in metres.
      pen.disc(side + (t - 0.5f) * 0.3f, -1.05f - t * 0.6f, 0.18f + t * 0.3f,
               rgb(0.8f, 0.7f, 0.5f, 0.45f * (1 - t)));
    }
  }
  // Shafts forward to where the horses stand.
  pen.quad(-0.42f, -0.34f, 0.6f, 1.15f, edge);
  // The shafts start at 0.6, just under the bed's front edge at 0.62, so no gap shows, and end at
  // 1.15, a little past the rear of the horses' frames at 1.05.
  pen.quad(0.34f, 0.42f, 0.6f, 1.15f, edge);
  // A wheel's inner side lies at 1 - 0.14 = 0.86, exactly the bed's edge, so the whole wheel stays
  // visible beside the bed.
  paint_wheel(pen, -1.0f, -0.25f, 0.14f, 0.28f, rolled);
  paint_wheel(pen, 1.0f, -0.25f, 0.14f, 0.28f, rolled);
  pen.quad(-0.86f, 0.86f, -1.0f, 0.62f, wood, edge);  // bed
  for (int k = 0; k < 4; ++k) {                       // planks
    // Four lines cut the bed's width of 1.72 into five equal planks: u = -0.516, -0.172, 0.172 and
    // 0.516.
    const float u = -0.86f + 1.72f * (static_cast<float>(k) + 1) / 5;
    pen.quad(u - 0.02f, u + 0.02f, -0.95f, 0.58f, shade(wood, 0.8f));
  }
  pen.quad(-0.86f, 0.86f, 0.48f, 0.62f, shade(wood, 0.7f));  // the driver's bench
  // The side boards come last, so they cover the ends of the bench.
  pen.quad(-0.86f, -0.74f, -1.0f, 0.62f, lift(wood, 0.25f));
  pen.quad(0.74f, 0.86f, -1.0f, 0.62f, lift(wood, 0.25f));
  if (horses > 0) {
    // The cart's own horses when the scene gives none: ahead of the shafts, one or two abreast.
    const float hu = horses == 1 ? 0.0f : 0.32f;
    // More than two horses are drawn as two.
    for (int h = 0; h < std::min(horses, 2); ++h) {
      // For a pair the centres are at -0.32 and 0.32 with a half-width of 0.3, which leaves a gap
      // of 0.04 between the frames; a single horse is centred and gets 0.4. Differences of `at`
      // points give the cart's half-axes, which the pen does not hand out directly.
      const float cu = horses == 1 ? 0.0f : (h == 0 ? -hu : hu);
      // The horse's own frame inside the cart's: 0.6 of the cart wide for two, half as long.
      Footprint hf{pen.at(cu, 1.55f), (pen.at(1, 0) - pen.at(0, 0)) * (horses == 1 ? 0.4f : 0.3f),
                   (pen.at(0, 1) - pen.at(0, 0)) * 0.5f};
      Pen horse = pen.inner(hf);
      // The second horse is a quarter unit ahead. As the gait runs twice per unit, that is half a
      // swing, so the pair step in opposition.
      paint_horse(horse, rgb(0.45f, 0.28f, 0.14f), m.rolled / 1.5f + static_cast<float>(h) * 0.25f);
    }
  }
}

/// How a prop is drawn besides its kind: its tint (alpha 0: the kind's own colours), how
/// it moves, a cart's own horses.
struct PropLook {
  Color base;
  // Read by carts and horses; the other kinds look the same moving or still.
  Motion motion;
  int horses;
  // Any alpha above 0 replaces the kind's colour entirely, and that alpha goes into the painting:
  // a tint of alpha 0.5 gives a half-transparent body.
  Color own(Color c) const { return base.a > 0 ? base : c; }
};

// Translucent, so the ground shows through. It has to be painted before the thing that casts it,
// and its offset is in the footprint's frame, so it turns with the prop.
constexpr Color kShadow{0, 0, 0, 0.18f};

/// Trees, bushes, hedges and flowers.
void paint_plant(Pen& pen, PropKind kind, const PropLook& look) {
  switch (kind) {
    case PropKind::Tree: {
      const Color leaf = look.own(rgb(0.2f, 0.45f, 0.18f));
      // Half the longer side in metres, so the crown stays round on an oblong footprint: 4 by 6 m
      // gives a radius of 3 m.
      const float r = std::max(pen.width(), pen.length()) / 2;
      pen.disc(0.25f, -0.25f, r, kShadow);
      pen.disc(0, 0, r, leaf, shade(leaf, 0.6f));
      // The light patches lean to the side away from the shadow.
      pen.disc(-0.3f, 0.3f, r * 0.55f, lift(leaf, 0.15f));
      pen.disc(0.25f, 0.1f, r * 0.35f, lift(leaf, 0.08f));
      return;
    }
    case PropKind::Bush: {
      const Color leaf = look.own(rgb(0.28f, 0.52f, 0.2f));
      // A quarter of the longer side, so that three clumps fill the footprint. On 2 m square each
      // has a radius of 0.5 m and the front two centres are about 0.8 m apart, so they overlap.
      const float r = std::max(pen.width(), pen.length()) / 4;
      pen.disc(-0.4f, -0.2f, r, leaf, shade(leaf, 0.65f));
      pen.disc(0.4f, -0.1f, r, leaf, shade(leaf, 0.65f));
      pen.disc(0, 0.35f, r, lift(leaf, 0.1f), shade(leaf, 0.65f));
      return;
    }
    case PropKind::Hedge: {
      const Color leaf = look.own(rgb(0.18f, 0.4f, 0.16f));
      pen.quad(-1, 1, -1, 1, leaf, shade(leaf, 0.6f));
      // One clump per 1.2 m. The lower bound gives a very short hedge a clump and keeps the
      // division below valid; the upper one limits the draw commands of a long hedge.
      const int n = std::clamp(static_cast<int>(pen.length() / 1.2f), 1, 40);
      for (int k = 0; k < n; ++k) {
        // Each clump sits in the middle of its share: a 7 m hedge has 5, at w = -0.8, -0.4, 0, 0.4
        // and 0.8.
        const float w = -1 + 2 * (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
        pen.disc(0, w, pen.width() * 0.45f, k % 2 ? lift(leaf, 0.1f) : leaf);
      }
      return;
    }
    case PropKind::Flowers: {
      const Color petals[] = {rgb(0.95f, 0.3f, 0.3f), rgb(0.95f, 0.9f, 0.3f),
                              rgb(0.95f, 0.95f, 0.95f), rgb(0.7f, 0.4f, 0.9f)};
      for (int i = 0; i < 9; ++i) {
        // Multiplying by a fraction and keeping the remainder scatters the flowers without random
        // numbers, so they stay put from frame to frame. Flower 1 lands at about (0.19, 0.18); all
        // lie within 0.8 of the centre.
        const float u = fract(static_cast<float>(i) * 0.618f) * 1.6f - 0.8f;
        const float w = fract(static_cast<float>(i) * 0.41f + 0.2f) * 1.6f - 0.8f;
        pen.disc(u, w, 0.2f, petals[i % 4]);
      }
      return;
    }
    // `paint_prop` picks the family, so other kinds do not arrive here; if one did, nothing would
    // be drawn.
    default:
      return;
  }
}

/// Buildings seen from above: roofs, the silo, the well.
void paint_building(Pen& pen, PropKind kind, const PropLook& look) {
  switch (kind) {
    case PropKind::Barn:
    case PropKind::House:
    case PropKind::Shed: {
      const Color roof = look.own(kind == PropKind::Barn    ? rgb(0.7f, 0.18f, 0.14f)
                             : kind == PropKind::House ? rgb(0.5f, 0.32f, 0.25f)
                                                       : rgb(0.45f, 0.5f, 0.55f));
      pen.quad(-0.85f, 1.15f, -1.15f, 0.85f, kShadow);
      // One half is darker than the other, so the flat picture reads as two slopes meeting at u =
      // 0.
      pen.quad(-1, 0, -1, 1, shade(roof, 0.8f), shade(roof, 0.5f));
      pen.quad(0, 1, -1, 1, roof, shade(roof, 0.5f));
      // Painted after both halves to cover the seam where their outlines meet.
      pen.quad(-0.03f, 0.03f, -1, 1, shade(roof, 0.45f));  // ridge
      if (kind == PropKind::House)
        pen.quad(0.4f, 0.6f, 0.5f, 0.7f, rgb(0.55f, 0.5f, 0.48f), shade(roof, 0.4f));
      if (kind == PropKind::Barn) {
        for (float w : {-0.5f, 0.0f, 0.5f})
          pen.quad(-1, 1, w - 0.01f, w + 0.01f, shade(roof, 0.65f));
      }
      return;
    }
    case PropKind::Silo: {
      const float r = std::max(pen.width(), pen.length()) / 2;
      pen.disc(0.2f, -0.2f, r, kShadow);
      // The tint colours just this outer ring; the inner circles keep their greys.
      pen.disc(0, 0, r, look.own(rgb(0.75f, 0.76f, 0.78f)), rgb(0.4f, 0.4f, 0.42f));
      pen.disc(0, 0, r * 0.6f, rgb(0.65f, 0.66f, 0.68f), rgb(0.45f, 0.45f, 0.48f));
      pen.disc(0, 0, r * 0.15f, rgb(0.4f, 0.4f, 0.42f));
      return;
    }
    case PropKind::Well: {
      const float r = std::max(pen.width(), pen.length()) / 2;
      pen.disc(0, 0, r, look.own(rgb(0.6f, 0.58f, 0.55f)), rgb(0.35f, 0.33f, 0.3f));
      pen.disc(0, 0, r * 0.65f, rgb(0.15f, 0.25f, 0.4f));
      pen.quad(-1.1f, 1.1f, -0.06f, 0.06f, rgb(0.45f, 0.3f, 0.15f));
      return;
    }
    default:
      return;
  }
}

/// What stands about a farm: fences, bales, haystacks, barrels, crates, logs, posts.
void paint_farm_goods(Pen& pen, PropKind kind, const PropLook& look) {
  switch (kind) {
    case PropKind::Fence: {
      const Color wood = look.own(rgb(0.55f, 0.4f, 0.25f));
      pen.quad(-0.35f, -0.15f, -1, 1, wood);
      pen.quad(0.15f, 0.35f, -1, 1, wood);
      // n counts the spans of about 2 m, not the posts. At least 1, since the post positions
      // divide by it.
      const int n = std::clamp(static_cast<int>(pen.length() / 2.0f), 1, 60);
      // The loop includes n so that both ends get a post: a 5 m fence has 2 spans and posts at w =
      // -1, 0 and 1.
      for (int k = 0; k <= n; ++k) {
        const float w = -1 + 2 * static_cast<float>(k) / static_cast<float>(n);
        pen.quad(-0.6f, 0.6f, w - 0.04f, w + 0.04f, shade(wood, 0.6f));
      }
      return;
    }
    case PropKind::Bale: {
      const Color straw = look.own(rgb(0.88f, 0.76f, 0.36f));
      pen.quad(-0.9f, 1.1f, -1.1f, 0.9f, kShadow);
      pen.quad(-1, 1, -1, 1, straw, shade(straw, 0.6f));
      for (float w : {-0.6f, -0.2f, 0.2f, 0.6f})
        pen.quad(-0.95f, 0.95f, w - 0.03f, w + 0.03f, shade(straw, 0.85f));
      pen.quad(-0.45f, -0.38f, -1, 1, rgb(0.5f, 0.3f, 0.15f));  // twine
      pen.quad(0.38f, 0.45f, -1, 1, rgb(0.5f, 0.3f, 0.15f));
      return;
    }
    case PropKind::Haystack: {
      const Color straw = look.own(rgb(0.86f, 0.74f, 0.32f));
      const float r = std::max(pen.width(), pen.length()) / 2;
      pen.disc(0.2f, -0.2f, r, kShadow);
      pen.disc(0, 0, r, straw, shade(straw, 0.6f));
      // Smaller, lighter circles towards the middle make the stack look raised.
      pen.disc(0, 0, r * 0.62f, lift(straw, 0.12f), shade(straw, 0.8f));
      pen.disc(0, 0, r * 0.25f, lift(straw, 0.25f));
      return;
    }
    case PropKind::Barrel: {
      const float r = std::max(pen.width(), pen.length()) / 2;
      const Color wood = look.own(rgb(0.5f, 0.3f, 0.15f));
      pen.disc(0, 0, r, wood, rgb(0.2f, 0.2f, 0.22f));
      pen.disc(0, 0, r * 0.75f, shade(wood, 0.85f), rgb(0.25f, 0.25f, 0.27f));
      pen.disc(0, 0, r * 0.12f, rgb(0.2f, 0.12f, 0.06f));
      return;
    }
    case PropKind::Crate: {
      const Color wood = look.own(rgb(0.66f, 0.5f, 0.26f));
      pen.quad(-0.9f, 1.1f, -1.1f, 0.9f, kShadow);
      pen.quad(-1, 1, -1, 1, wood, shade(wood, 0.5f));
      pen.quad(-0.8f, 0.8f, -0.8f, 0.8f, lift(wood, 0.1f), shade(wood, 0.6f));
      // The brace's corners are given in order round its outline, with both ends cut slantwise so
      // that it stays inside the lid's 0.8 square.
      pen.poly({{-0.8f, -0.68f}, {-0.68f, -0.8f}, {0.8f, 0.68f}, {0.68f, 0.8f}}, shade(wood, 0.7f));
      return;
    }
    case PropKind::Log: {
      const Color wood = look.own(rgb(0.45f, 0.3f, 0.15f));
      pen.quad(-1, 1, -1, 1, wood, shade(wood, 0.55f));
      pen.quad(-0.5f, -0.3f, -0.95f, 0.95f, shade(wood, 0.8f));
      pen.quad(0.3f, 0.5f, -0.95f, 0.95f, shade(wood, 0.8f));
      pen.oval(0, 0.95f, 0.9f, 0.06f, rgb(0.75f, 0.6f, 0.4f));
      return;
    }
    case PropKind::Post: {
      const Color wood = look.own(rgb(0.45f, 0.3f, 0.15f));
      pen.quad(-1, 1, -1, 1, wood, shade(wood, 0.5f));
      pen.quad(-0.5f, 0.5f, -0.5f, 0.5f, lift(wood, 0.2f));
      return;
    }
    default:
      return;
  }
}

/// Rocks, ponds, mud and ditches.
void paint_ground_feature(Pen& pen, PropKind kind, const PropLook& look) {
  switch (kind) {
    case PropKind::Rock: {
      const Color stone = look.own(rgb(0.55f, 0.55f, 0.55f));
      // Seven corners in order round the stone. `poly` silently drops corners beyond what a draw
      // command holds, so count them when adding more.
      pen.poly({{-0.7f, -1},
                {0.5f, -0.95f},
                {1, -0.3f},
                {0.85f, 0.6f},
                {0.2f, 1},
                {-0.6f, 0.85f},
                {-1, 0.1f}},
               stone, shade(stone, 0.6f));
      pen.poly({{-0.4f, 0.1f}, {0.1f, -0.2f}, {0.5f, 0.3f}, {0.1f, 0.7f}, {-0.4f, 0.6f}},
               lift(stone, 0.2f));
      return;
    }
    case PropKind::Pond: {
      // The bank is painted first and the water at 0.9 over it, which leaves a rim. The tint goes
      // to the water alone.
      pen.oval(0, 0, 1, 1, rgb(0.45f, 0.4f, 0.25f));
      pen.oval(0, 0, 0.9f, 0.9f, look.own(rgb(0.22f, 0.47f, 0.78f)));
      pen.oval(-0.2f, 0.3f, 0.4f, 0.12f, rgb(0.45f, 0.65f, 0.9f));
      // The reeds are sized in metres, so they do not grow with the pond.
      pen.disc(0.8f, 0.5f, 0.3f, rgb(0.3f, 0.5f, 0.2f));  // reeds
      pen.disc(-0.75f, -0.55f, 0.25f, rgb(0.3f, 0.5f, 0.2f));
      return;
    }
    case PropKind::Mud:
    case PropKind::Ditch: {
      const Color earth =
          look.own(kind == PropKind::Mud ? rgb(0.32f, 0.24f, 0.14f) : rgb(0.26f, 0.2f, 0.12f));
      if (kind == PropKind::Ditch) {
        pen.quad(-1, 1, -1, 1, rgb(0.4f, 0.3f, 0.18f));
        // Forced opaque, since a translucent tint would let the bank below show through.
        pen.quad(-0.75f, 0.75f, -0.95f, 0.95f, alpha(earth, 1), shade(earth, 0.6f));
        pen.quad(-0.2f, 0.2f, -0.9f, 0.9f, rgb(0.25f, 0.35f, 0.45f));  // a trickle of water
      } else {
        pen.oval(0, 0, 1, 0.9f, alpha(earth, 1));
        pen.oval(-0.35f, 0.2f, 0.4f, 0.3f, shade(earth, 0.8f));
        pen.oval(0.4f, -0.3f, 0.3f, 0.25f, shade(earth, 0.8f));
      }
      return;
    }
    default:
      return;
  }
}

/// Cows, bulls and horses.
void paint_animal(Pen& pen, PropKind kind, const PropLook& look) {
  switch (kind) {
    case PropKind::Cow:
    case PropKind::Bull: {
      const bool bull = kind == PropKind::Bull;
      // The tint replaces just the coat; patches, horns and muzzle keep the colours of the kind.
      const Color coat = look.own(bull ? rgb(0.3f, 0.18f, 0.1f) : rgb(0.95f, 0.94f, 0.9f));
      const Color mark = bull ? rgb(0.18f, 0.1f, 0.06f) : rgb(0.12f, 0.12f, 0.12f);
      pen.oval(0.15f, -0.15f, 0.95f, 0.85f, kShadow);
      pen.oval(0, -0.1f, 0.9f, 0.72f, coat, shade(coat, 0.5f));
      pen.oval(-0.3f, -0.3f, 0.35f, 0.2f, mark);
      pen.oval(0.35f, 0.15f, 0.28f, 0.18f, mark);
      pen.oval(0, 0.78f, 0.45f, 0.22f, coat, shade(coat, 0.5f));  // head
      pen.oval(0, 0.95f, 0.28f, 0.08f, rgb(0.9f, 0.65f, 0.6f));   // muzzle
      const Color horn = rgb(0.95f, 0.92f, 0.8f);
      // The horns begin at 0.4, inside the head's half-width of 0.45, so they join it without a
      // gap.
      pen.quad(-0.75f, -0.4f, 0.72f, 0.8f, horn);
      pen.quad(0.4f, 0.75f, 0.72f, 0.8f, horn);
      pen.quad(-0.05f, 0.05f, -1.0f, -0.78f, mark);  // tail
      return;
    }
    case PropKind::Horse:
      // The distance over 1.5 with two swings per unit makes one full swing every 0.75 m, the same
      // pace as a cart's own horses.
      paint_horse(pen, look.own(rgb(0.45f, 0.28f, 0.14f)), look.motion.rolled / 1.5f);
      return;
    default:
      return;
  }
}

/// Tractors, cars, vans and carts.
void paint_vehicle(Pen& pen, PropKind kind, const PropLook& look) {
  switch (kind) {
    case PropKind::Tractor: {
      const Color paint = look.own(rgb(0.78f, 0.12f, 0.1f));
      const Color tyre = rgb(0.12f, 0.12f, 0.12f);
      // The rear tyres are 0.38 by 0.7 of the half-sizes, against 0.25 by 0.4 for the front pair
      // below.
      pen.quad(-1, -0.62f, -0.85f, -0.15f, tyre);
      pen.quad(0.62f, 1, -0.85f, -0.15f, tyre);
      pen.quad(-0.85f, -0.6f, 0.45f, 0.85f, tyre);
      pen.quad(0.6f, 0.85f, 0.45f, 0.85f, tyre);
      pen.quad(-0.6f, 0.6f, -0.9f, 0.95f, paint, shade(paint, 0.5f));
      pen.quad(-0.5f, 0.5f, -0.75f, -0.1f, rgb(0.3f, 0.35f, 0.4f), shade(paint, 0.4f));  // cab roof
      pen.quad(-0.08f, 0.08f, 0.3f, 0.5f, rgb(0.2f, 0.2f, 0.2f));                        // exhaust
      return;
    }
    case PropKind::Car:
    case PropKind::Van: {
      const Color paint =
          look.own(kind == PropKind::Car ? rgb(0.2f, 0.3f, 0.65f) : rgb(0.9f, 0.9f, 0.88f));
      pen.quad(-0.9f, 1.1f, -1.1f, 0.9f, kShadow);
      pen.quad(-1, 1, -1, 1, paint, shade(paint, 0.5f));
      // The roof's front edge follows from this, 0.05 behind the glass: a car's roof ends at 0.2,
      // a van's at 0.5, which gives the van its short nose.
      const float glass_front = kind == PropKind::Car ? 0.25f : 0.55f;
      pen.quad(-0.8f, 0.8f, glass_front, glass_front + 0.22f, rgb(0.2f, 0.28f, 0.35f));
      if (kind == PropKind::Car) pen.quad(-0.8f, 0.8f, -0.65f, -0.5f, rgb(0.2f, 0.28f, 0.35f));
      pen.quad(-0.75f, 0.75f, -0.45f, glass_front - 0.05f, lift(paint, 0.15f));  // roof
      return;
    }
    case PropKind::Cart:
      // The raw tint is passed on, not `own`, because `paint_cart` chooses its wood by the same
      // alpha test.
      paint_cart(pen, look.base, look.motion, look.horses);
      return;
    default:
      return;
  }
}
}  // namespace

// Entry point for one prop: skips what cannot be seen, then hands the kind to its family's
// painter. A new kind needs a case both here and in that painter, or it draws nothing.
void paint_prop(DrawList& out, const WorldView& v, const engine::GameObject& o, PropKind kind,
                const Footprint& f, Color base, Motion motion, int horses) {
  // The margin is wide because drawings leave the footprint: a cart's own horses reach w = 1.55 +
  // 0.5 = 2.05, and shadows and dust stick out too. A tighter one would make them vanish at the
  // screen's edge.
  if (kind == PropKind::Hidden || !v.may_see(f.centre, f.reach() * 2 + 2)) return;
  // The pen keeps references to `out` and `v`, so it must not outlive them.
  Pen pen(out, v, o, f);
  const PropLook look{base, motion, horses};
  switch (kind) {
    case PropKind::Tree:
    case PropKind::Bush:
    case PropKind::Hedge:
    case PropKind::Flowers:
      paint_plant(pen, kind, look);
      return;
    case PropKind::Barn:
    case PropKind::House:
    case PropKind::Shed:
    case PropKind::Silo:
    case PropKind::Well:
      paint_building(pen, kind, look);
      return;
    case PropKind::Fence:
    case PropKind::Bale:
    case PropKind::Haystack:
    case PropKind::Barrel:
    case PropKind::Crate:
    case PropKind::Log:
    case PropKind::Post:
      paint_farm_goods(pen, kind, look);
      return;
    case PropKind::Rock:
    case PropKind::Pond:
    case PropKind::Mud:
    case PropKind::Ditch:
      paint_ground_feature(pen, kind, look);
      return;
    case PropKind::Cow:
    case PropKind::Bull:
    case PropKind::Horse:
      paint_animal(pen, kind, look);
      return;
    case PropKind::Tractor:
    case PropKind::Car:
    case PropKind::Van:
    case PropKind::Cart:
      paint_vehicle(pen, kind, look);
      return;
    // Already turned away at the top; named here because this switch has no default.
    case PropKind::Hidden:
      return;
  }
}

}  // namespace screen::art
