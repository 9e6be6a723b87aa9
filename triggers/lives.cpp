/*
 * Holds a shared life count that each start() resets to 8.
 */
#include "triggers/lives.hpp"

#include "platform/registry.hpp"
#include "platform/text_label.hpp"

int lives::live = 8;

void lives::describe(engine::Fields<lives>& f) { f.field("livelabe", &lives::livelabe); }

void lives::start() { live = 8; }
