// Two portraits side by side: in a front-end run with Fill=Pairs on a landscape screen, a
// portrait waits for the next portrait in the order and the two share the screen, each fitted
// to its half. A landscape picture shows alone, as do a portrait that finds no partner within
// a few pictures and one of a folder that holds no other.
#pragma once

#include <cstdint>

class Slide;

// Pictures shown while a portrait waits, after which it is shown alone.
constexpr int32_t kPairWaitLimit = 2;

// True when this run shows portraits in pairs.
bool PairsWanted();
bool IsPortrait(const Slide& slide);
// Another held portrait, ready to show and of another file, or null.
Slide* FindPartner(Slide* const* slots, int count, const Slide* portrait);
