#include "triggers/ArrowHandler.hpp"

#include "platform/registry.hpp"

void ArrowHandler::describe(engine::Fields<ArrowHandler>& f) { f.field("arrow", &ArrowHandler::arrow); }
