// farmcart-check-scenes [SCENES_DIR]: checks the build list and every scene file in the
// folder the way a scene load would, without building anything. Exits non-zero on the
// first refusal, printing it.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/core/game_setup.hpp"
#include "platform/scene_file.hpp"

namespace {

int refuse(const std::string& message) {
  std::fflush(stdout);  // keep the ok lines before the refusal
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::fprintf(stderr, "usage: farmcart-check-scenes [SCENES_DIR]\n");
    return 2;
  }
  const std::string dir = argc == 2 ? argv[1] : FARMCART_DEFAULT_SCENES;

  engine::ComponentRegistry* registry = nullptr;
  try {
    registry = &app::game_registry();
  } catch (const std::exception& e) {
    return refuse(std::string("component registry: ") + e.what());
  }

  std::string error;
  auto list = engine::read_build_list(dir, error);
  if (!list) return refuse(error);

  std::vector<std::string> checked;
  for (const engine::SceneBuildEntry& entry : *list) {
    auto scene = engine::read_scene_file(entry.path, *registry, error);
    if (!scene) return refuse(error);
    if (scene->name() != entry.name) {
      return refuse(entry.path + ":1: the file is scene \"" + scene->name() +
                    "\" but the build list calls it \"" + entry.name + "\"");
    }
    std::printf("ok %s (%zu %s)\n", entry.path.c_str(), scene->objects().size(),
                scene->objects().size() == 1 ? "object" : "objects");
    checked.push_back(std::filesystem::path(entry.path).lexically_normal().string());
  }

  // Scene files the build list does not name still have to load (they may be listed later).
  std::vector<std::string> others;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(dir, ec)) {
    if (item.path().extension() != ".scene") continue;
    std::string path = (std::filesystem::path(dir) / item.path().filename()).string();
    if (std::find(checked.begin(), checked.end(),
                  std::filesystem::path(path).lexically_normal().string()) != checked.end()) {
      continue;
    }
    others.push_back(path);
  }
  if (ec) return refuse(dir + ": " + ec.message());
  std::sort(others.begin(), others.end());
  for (const std::string& path : others) {
    auto scene = engine::read_scene_file(path, *registry, error);
    if (!scene) return refuse(error);
    std::printf("ok %s (%zu %s, not in build.txt)\n", path.c_str(), scene->objects().size(),
                scene->objects().size() == 1 ? "object" : "objects");
  }
  return 0;
}
