/*
 * Describes the map components' fields to the registry and holds the two pieces of behaviour they
 * have: stepping a camera through its view sizes and choosing a caption. Registration pairs a
 * component name with a describe function, which ties field names to member pointers and so works
 * for whichever instance is being filled. Captions are worked out afresh from the current state or
 * sprite on each call, while the camera cycle keeps its position between calls.
 */
#include "platform/map.hpp"

#include <algorithm>

#include "platform/registry.hpp"
#include "platform/render.hpp"
#include "platform/state_table.hpp"

namespace engine {

namespace {

// The names here are strings separate from the enumerators, so a new kind needs its own row, and
// renaming an enumerator leaves the described name unchanged.
void describe_ground_area(Fields<GroundArea>& f) {
  f.enumeration("kind", &GroundArea::kind,
                {{"Grass", GroundKind::Grass},
                 {"Meadow", GroundKind::Meadow},
                 {"Field", GroundKind::Field},
                 {"Crops", GroundKind::Crops},
                 {"Yard", GroundKind::Yard},
                 {"Dirt", GroundKind::Dirt},
                 {"Water", GroundKind::Water},
                 {"Sand", GroundKind::Sand}})
      .field("size", &GroundArea::size)
      .field("sorting_order", &GroundArea::sorting_order);
}

void describe_road_line(Fields<RoadLine>& f) {
  f.enumeration("kind", &RoadLine::kind,
                {{"Dirt", RoadKind::Dirt},
                 {"Gravel", RoadKind::Gravel},
                 {"Track", RoadKind::Track},
                 {"Bridge", RoadKind::Bridge}})
      .field("points", &RoadLine::points)
      .field("width", &RoadLine::width)
      .field("sorting_order", &RoadLine::sorting_order);
}

void describe_prop(Fields<Prop>& f) {
  f.enumeration("kind", &Prop::kind,
                {{"Tree", PropKind::Tree},     {"Bush", PropKind::Bush},
                 {"Hedge", PropKind::Hedge},   {"Fence", PropKind::Fence},
                 {"Barn", PropKind::Barn},     {"House", PropKind::House},
                 {"Shed", PropKind::Shed},     {"Silo", PropKind::Silo},
                 {"Bale", PropKind::Bale},     {"Haystack", PropKind::Haystack},
                 {"Barrel", PropKind::Barrel}, {"Crate", PropKind::Crate},
                 {"Rock", PropKind::Rock},     {"Log", PropKind::Log},
                 {"Post", PropKind::Post},     {"Cow", PropKind::Cow},
                 {"Bull", PropKind::Bull},     {"Tractor", PropKind::Tractor},
                 {"Car", PropKind::Car},       {"Van", PropKind::Van},
                 {"Cart", PropKind::Cart},     {"Horse", PropKind::Horse},
                 {"Pond", PropKind::Pond},     {"Mud", PropKind::Mud},
                 {"Ditch", PropKind::Ditch},   {"Flowers", PropKind::Flowers},
                 {"Well", PropKind::Well},     {"Hidden", PropKind::Hidden}})
      .field("size", &Prop::size)
      .field("color", &Prop::color)
      .field("on", &Prop::on)
      .field("sorting_order", &Prop::sorting_order)
      .field("horses", &Prop::horses);
}

void describe_sprite_caption(Fields<SpriteCaption>& f) {
  f.field("source", &SpriteCaption::source)
      .field("state", &SpriteCaption::state)
      .field("first", &SpriteCaption::first)
      .field("texts", &SpriteCaption::texts);
}

void describe_screen_panels(Fields<ScreenPanels>& f) { f.field("panels", &ScreenPanels::panels); }

void describe_show_when(Fields<ShowWhen>& f) {
  f.field("objects", &ShowWhen::objects)
      .field("state", &ShowWhen::state)
      .field("values", &ShowWhen::values);
}

// The first three lists are matched by index, so an entry added to one needs its partners in the
// other two.
void describe_state_text(Fields<StateText>& f) {
  f.field("states", &StateText::states)
      .field("values", &StateText::values)
      .field("texts", &StateText::texts)
      .field("otherwise", &StateText::otherwise);
}

void describe_goal_picture(Fields<GoalPicture>& f) {
  f.field("state", &GoalPicture::state)
      .field("first", &GoalPicture::first)
      .field("gates", &GoalPicture::gates)
      .field("rivals", &GoalPicture::rivals);
}

void describe_cue_on_shrink(Fields<CueOnShrink>& f) {
  f.field("object", &CueOnShrink::object).field("clip", &CueOnShrink::clip);
}

// The cycle position `next_` is left out: it is running state, not an authored field.
void describe_camera_views(Fields<CameraViews>& f) {
  f.field("camera", &CameraViews::camera).field("view_sizes", &CameraViews::view_sizes);
}

}  // namespace

void CameraViews::NextView() {
  if (!camera || view_sizes.empty()) return;
  // Advances before reading, so from position 0 the first call picks index 1. With three sizes,
  // the calls give 1, 2, 0; the modulo needs the empty check above.
  next_ = (next_ + 1) % view_sizes.size();
  camera->view_size = view_sizes[next_];
}

OperationTable CameraViews::operations() const {
  static constexpr Operation ops[] = {ENGINE_OP(CameraViews, NextView)};
  return ops;
}

// The result points into `texts`, so changing that list can invalidate it.
const std::string* SpriteCaption::current(const StateTable* state_table) const {
  // A set `state` decides alone: if it can't be resolved, the sprite is not tried instead.
  if (!state.empty()) {
    const StateRef* ref = state_table ? state_table->find(state) : nullptr;
    // Only an int entry is accepted; a missing table, an unknown name or another value type gives
    // null.
    int* const* value = ref ? std::get_if<int*>(ref) : nullptr;
    if (!value) return nullptr;
    // Widened before subtracting so extreme ints cannot overflow. With `first` 1, value 3 gives n
    // = 2 and the third text; value 0 gives -1 and null.
    const long long n = static_cast<long long>(**value) - first;
    return n >= 0 && n < static_cast<long long>(texts.size()) ? &texts[static_cast<std::size_t>(n)]
                                                              : nullptr;
  }
  if (!source || source->destroyed()) return nullptr;
  const auto& names = source->collection;
  // The first match counts, so a sprite repeated in the collection takes the text of its earliest
  // place.
  const auto it = std::find(names.begin(), names.end(), source->sprite);
  const auto n = static_cast<std::size_t>(it - names.begin());
  // The list of texts may be shorter than the collection; sprites past its end get null.
  return it != names.end() && n < texts.size() ? &texts[n] : nullptr;
}

// The describe functions are local to this source, so a component reaches the registry only
// through its line here.
void register_map_components(ComponentRegistry& registry) {
  registry.add<GroundArea>("GroundArea", &describe_ground_area);
  registry.add<RoadLine>("RoadLine", &describe_road_line);
  registry.add<Prop>("Prop", &describe_prop);
  registry.add<SpriteCaption>("SpriteCaption", &describe_sprite_caption);
  registry.add<ScreenPanels>("ScreenPanels", &describe_screen_panels);
  registry.add<ShowWhen>("ShowWhen", &describe_show_when);
  registry.add<StateText>("StateText", &describe_state_text);
  registry.add<CameraViews>("CameraViews", &describe_camera_views);
  registry.add<GoalPicture>("GoalPicture", &describe_goal_picture);
  registry.add<CueOnShrink>("CueOnShrink", &describe_cue_on_shrink);
}

}  // namespace engine
