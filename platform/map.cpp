#include "platform/map.hpp"

#include "platform/registry.hpp"

namespace engine {

namespace {

void describe_ground_area(Fields<GroundArea>& f) {
  f.enumeration("kind", &GroundArea::kind,
                {{"Grass", GroundKind::Grass}, {"Meadow", GroundKind::Meadow}, {"Field", GroundKind::Field},
                 {"Crops", GroundKind::Crops}, {"Yard", GroundKind::Yard}, {"Dirt", GroundKind::Dirt},
                 {"Water", GroundKind::Water}, {"Sand", GroundKind::Sand}})
      .field("size", &GroundArea::size)
      .field("sorting_order", &GroundArea::sorting_order);
}

void describe_road_line(Fields<RoadLine>& f) {
  f.enumeration("kind", &RoadLine::kind,
                {{"Dirt", RoadKind::Dirt}, {"Gravel", RoadKind::Gravel}, {"Track", RoadKind::Track},
                 {"Bridge", RoadKind::Bridge}})
      .field("points", &RoadLine::points)
      .field("width", &RoadLine::width)
      .field("sorting_order", &RoadLine::sorting_order);
}

void describe_prop(Fields<Prop>& f) {
  f.enumeration("kind", &Prop::kind,
                {{"Tree", PropKind::Tree},       {"Bush", PropKind::Bush},     {"Hedge", PropKind::Hedge},
                 {"Fence", PropKind::Fence},     {"Barn", PropKind::Barn},     {"House", PropKind::House},
                 {"Shed", PropKind::Shed},       {"Silo", PropKind::Silo},     {"Bale", PropKind::Bale},
                 {"Haystack", PropKind::Haystack}, {"Barrel", PropKind::Barrel}, {"Crate", PropKind::Crate},
                 {"Rock", PropKind::Rock},       {"Log", PropKind::Log},       {"Post", PropKind::Post},
                 {"Cow", PropKind::Cow},         {"Bull", PropKind::Bull},     {"Tractor", PropKind::Tractor},
                 {"Car", PropKind::Car},         {"Van", PropKind::Van},       {"Cart", PropKind::Cart},
                 {"Horse", PropKind::Horse},     {"Pond", PropKind::Pond},     {"Mud", PropKind::Mud},
                 {"Ditch", PropKind::Ditch},     {"Flowers", PropKind::Flowers}, {"Well", PropKind::Well},
                 {"Hidden", PropKind::Hidden}})
      .field("size", &Prop::size)
      .field("color", &Prop::color)
      .field("on", &Prop::on)
      .field("sorting_order", &Prop::sorting_order)
      .field("horses", &Prop::horses);
}

}  // namespace

void register_map_components(ComponentRegistry& registry) {
  registry.add<GroundArea>("GroundArea", &describe_ground_area);
  registry.add<RoadLine>("RoadLine", &describe_road_line);
  registry.add<Prop>("Prop", &describe_prop);
}

}  // namespace engine
