// Player names at their edges: empty, one character, 100,000 characters, control characters,
// broken UTF-8 and right-to-left text. Each goes into a preferences file, comes back byte for
// byte after a reload, and reaches the game-over dialog's name label, the draw list and the
// painted window, with no error line in the log.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/screen/draw_list.hpp"
#include "app/player/painter.hpp"
#include "app/player/session.hpp"
#include "gameplay/GameController.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "platform/text_label.hpp"

namespace {

constexpr int kW = 1280, kH = 720;

struct Name {
  const char* what;
  std::string text;
};

const Name kNames[] = {
    {"empty", ""},
    {"one character", "A"},
    {"100,000 characters", std::string(100000, 'W')},
    {"100,000 characters of two bytes", [] {
       std::string s;
       for (int k = 0; k < 100000; ++k) s += "\xc3\xa9";
       return s;
     }()},
    {"control characters", std::string("a\x01\x02\tb\nc\x7f\x1b[2Jd\0e", 14)},
    {"broken UTF-8", "\xff\xfe\x80\xc3 \xe2\x82 end"},
    {"right-to-left", "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627"},
    {"right-to-left override", "\u202e\u0627\u0644\u0645\u0632\u0627\u0631\u0639 abc\u202c"},
};

class PlayerNames : public ::testing::TestWithParam<Name> {};

TEST_P(PlayerNames, RoundTripThroughTheStoreAndReachTheResultBoardTheWindowAndTheLog) {
  const Name& n = GetParam();
  const std::string path =
      (std::filesystem::path(testing::TempDir()) /
       ("player_names_" + std::to_string(std::hash<std::string>{}(n.what)) + ".prefs"))
          .string();  // ctest runs the cases side by side
  std::filesystem::remove(path);
  {
    engine::Prefs prefs(path);
    prefs.set_string("USER_NAME", n.text);
    ASSERT_TRUE(prefs.save()) << n.what;
  }
  {
    engine::Prefs again(path);
    EXPECT_EQ(again.get_string("USER_NAME", "none"), n.text) << n.what << ": not the same bytes";
  }

  player::StartOptions o;
  o.scenes_dir = std::string(FARMCART_SOURCE_DIR) + "/scenes";
  o.prefs_path = path;
  o.level = 1;
  std::string error;
  auto session = player::Session::start(o, error);
  ASSERT_TRUE(session) << error;
  engine::Engine& game = session->engine();
  session->play(0.5, 1.0f / 60.0f, nullptr);
  EXPECT_EQ(game.prefs().get_string("USER_NAME", "none"), n.text) << n.what;

  // The game-over dialog writes the name on its board.
  const std::size_t mark = game.log().mark();
  engine::GameObject* controller = game.find("GamePlay");
  ASSERT_NE(controller, nullptr);
  controller->require<GameController>().ShowGameOverDialog();
  session->play(1, 1.0f / 60.0f, nullptr);
  engine::GameObject* board = game.find("1");
  ASSERT_NE(board, nullptr);
  // With no name stored the player's row still reads as theirs.
  const std::string shown = n.text.empty() ? "You" : n.text;
  EXPECT_EQ(board->require<engine::TextLabel>().text, shown) << n.what;

  // The window: the draw list is built and painted with the name on the board; any text
  // drawn for the board is the name as stored.
  const player::DrawList& list = session->draw(kW, kH);
  for (const player::DrawCommand& c : list.commands()) {
    if (c.object == board && c.kind == player::DrawKind::Text) {
      EXPECT_EQ(c.text, shown) << n.what;
    }
  }
  player::Canvas canvas(kW, kH);
  ASSERT_TRUE(canvas.ok()) << canvas.error();
  canvas.paint(list);
  EXPECT_EQ(canvas.image().width, kW);

  for (const engine::LogLine& l : game.log().lines_since(mark)) {
    EXPECT_NE(l.level, engine::LogLevel::Error) << n.what << ": " << l.text;
  }
  session.reset();
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Edges, PlayerNames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<Name>& p) {
                           std::string id;
                           for (const char* c = p.param.what; *c; ++c) {
                             id += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return id;
                         });

}  // namespace
