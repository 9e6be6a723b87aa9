/*
 * Ties the game's classes and its process-wide state to the engine. make_game uses two of the
 * functions: the component list goes once into the registry that the engines of the process share,
 * and the unload hook goes onto each new engine. run_scenario uses the other two, putting the
 * state back to its starting values before it makes the engine and publishing the fields by name
 * afterwards. The state lives in GameManager's instance and in static fields of the components, so
 * it outlasts any one engine, and a static field added there belongs in both the table and the
 * reset.
 */
#include "app/core/game_components.hpp"

#include "frontend/ArrowEffect.hpp"
#include "frontend/BgSoundController.hpp"
#include "frontend/BlinkEffect.hpp"
#include "frontend/ButtonEffect.hpp"
#include "frontend/DownArrowEffect.hpp"
#include "frontend/LeftArrowEffect.hpp"
#include "frontend/LoopRotate.hpp"
#include "frontend/MaterialChanger.hpp"
#include "frontend/MenuController.hpp"
#include "frontend/Rotation.hpp"
#include "frontend/ScaleBtnEffect.hpp"
#include "frontend/ScrollScript.hpp"
#include "frontend/StopRotation.hpp"
#include "frontend/TyreRotation.hpp"
#include "frontend/bgScrollling.hpp"
#include "frontend/MainMenu.hpp"
#include "frontend/RateUs.hpp"
#include "frontend/LockInApps.hpp"
#include "frontend/CartPaint.hpp"
#include "frontend/DeveloperOnly.hpp"
#include "frontend/SelectionScene.hpp"
#include "frontend/textfield.hpp"
#include "frontend/SoundsManager.hpp"
#include "gameplay/GameController.hpp"
#include "gameplay/GameManager.hpp"
#include "gameplay/TimeHandler.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "monetisation/AdsCallingScript.hpp"
#include "frontend/ConcentAndPolicy.hpp"
#include "monetisation/ReportEvents.hpp"
#include "triggers/ArrowHandler.hpp"
#include "triggers/CapsuleManController.hpp"
#include "triggers/CapsuleManController1.hpp"
#include "triggers/game1.hpp"
#include "triggers/game2.hpp"
#include "triggers/game3.hpp"
#include "triggers/gamewin.hpp"
#include "triggers/stoponcolider.hpp"
#include "triggers/characterCollider.hpp"
#include "triggers/gameover.hpp"
#include "triggers/gameoverTrigger.hpp"
#include "triggers/lives.hpp"
#include "triggers/over.hpp"
#include "triggers/reposition.hpp"
#include "triggers/CollisionScript.hpp"
#include "triggers/CracksCleared.hpp"
#include "triggers/Drag.hpp"
#include "triggers/move.hpp"
#include "triggers/tagScrript.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/state_table.hpp"

namespace app {

// Runs inside the initializer of game_registry's static, after the engine's own classes have been
// added. An exception from here leaves that static uninitialized: make_game reports it as a
// component registry error, and the next call to game_registry goes through the list again. The
// template argument picks the class and the string is the name scene files use, so a class can be
// renamed freely as long as its string stays.
void register_game_components(engine::ComponentRegistry& registry) {
  registry.add<GameController>("GameController");
  registry.add<TimeHandler>("TimeHandler");
  registry.add<CapsuleManController1>("CapsuleManController1");
  registry.add<CapsuleManController>("CapsuleManController");
  registry.add<ArrowHandler>("ArrowHandler");
  registry.add<SoundsManager>("SoundsManager");
  registry.add<BgSoundController>("BgSoundController");
  registry.add<MainMenu>("MainMenu");
  registry.add<MobAdsNetwork>("MobAdsNetwork");
  registry.add<AdsCallingScript>("AdsCallingScript");
  registry.add<ConcentAndPolicy>("ConcentAndPolicy");
  registry.add<game1>("game1");
  registry.add<game2>("game2");
  registry.add<game3>("game3");
  registry.add<gamewin>("gamewin");
  registry.add<stoponcolider>("stoponcolider");
  registry.add<characterCollider>("characterCollider");
  registry.add<over>("over");
  // The component class gameover is separate from the static flag GameController::gameover, which
  // the state table publishes as "GameController.gameover".
  registry.add<gameover>("gameover");
  registry.add<gameoverTrigger>("gameoverTrigger");
  registry.add<reposition>("reposition");
  registry.add<lives>("lives");
  registry.add<SelectionScene>("SelectionScene");
  registry.add<CartPaint>("CartPaint");
  registry.add<DeveloperOnly>("DeveloperOnly");
  registry.add<LockInApps>("LockInApps");
  // Load effect, truck runs, hint tags, the alternate menu, the crack mini-game.
  registry.add<move>("move");
  // The odd spelling is part of the scene-file name, as with bgScrollling below; correcting the
  // string alone would leave scenes that use it without a match.
  registry.add<tagScrript>("tagScrript");
  registry.add<MenuController>("MenuController");
  registry.add<Drag>("Drag");
  registry.add<CollisionScript>("CollisionScript");
  registry.add<CracksCleared>("CracksCleared");
  // Motion effects of menus and scenes.
  registry.add<ArrowEffect>("ArrowEffect");
  registry.add<BlinkEffect>("BlinkEffect");
  registry.add<ButtonEffect>("ButtonEffect");
  registry.add<DownArrowEffect>("DownArrowEffect");
  registry.add<LeftArrowEffect>("LeftArrowEffect");
  registry.add<LoopRotate>("LoopRotate");
  registry.add<Rotation>("Rotation");
  registry.add<ScaleBtnEffect>("ScaleBtnEffect");
  registry.add<TyreRotation>("TyreRotation");
  registry.add<StopRotation>("StopRotation");
  registry.add<ScrollScript>("ScrollScript");
  registry.add<bgScrollling>("bgScrollling");
  registry.add<MaterialChanger>("MaterialChanger");
  registry.add<textfield>("textfield");
  registry.add<ReportEvents>("ReportEvents");
  registry.add<RateUs>("RateUs");
}

// Passes the address of each field, not its value, so the fields must stay where they are for as
// long as the table uses those addresses. run_scenario calls this after reset_game_state and
// make_game, so the addresses come from the instance as those two leave it. The keys are plain
// strings that the compiler can't check against the fields: a renamed field keeps its old key
// until the string is edited too.
void register_game_state(engine::StateTable& table) {
  GameManager& gm = GameManager::Instance();
  // second, f_Second and f_Seconds are three separate fields with three keys, so a key one letter
  // off reaches a different field.
  table.add("GameManager.second", &gm.second);
  table.add("GameManager.thrid", &gm.thrid);
  table.add("GameManager.gamecomplete", &gm.gamecomplete);
  table.add("GameManager.hurryup", &gm.hurryup);
  table.add("GameManager.move", &gm.move);
  table.add("GameManager.left", &gm.left);
  table.add("GameManager.right", &gm.right);
  table.add("GameManager.stop", &gm.stop);
  table.add("GameManager.b_IsFirstTime", &gm.b_IsFirstTime);
  table.add("GameManager.b_HeadLightStatus", &gm.b_HeadLightStatus);
  table.add("GameManager.b_GearBoxFlag1", &gm.b_GearBoxFlag1);
  table.add("GameManager.b_GearBoxFlag2", &gm.b_GearBoxFlag2);
  table.add("GameManager.b_IsDialogOpened", &gm.b_IsDialogOpened);
  table.add("GameManager.b_IsMenuDialogOpened", &gm.b_IsMenuDialogOpened);
  table.add("GameManager.b_IsTimeEnable", &gm.b_IsTimeEnable);
  table.add("GameManager.b_IsGameOver", &gm.b_IsGameOver);
  table.add("GameManager.b_IsDialogEnabled", &gm.b_IsDialogEnabled);
  table.add("GameManager.firsttimetag", &gm.firsttimetag);
  table.add("GameManager.showtag", &gm.showtag);
  table.add("GameManager.time", &gm.time);
  table.add("GameManager.check", &gm.check);
  table.add("GameManager.i_AcceleratorValue", &gm.i_AcceleratorValue);
  // 1 and 10 are also the first and last numbers of the numbered camera entries below, so the pair
  // and those entries should change together.
  table.add("GameManager.i_CurrentLevel", &gm.i_CurrentLevel, {1, 10});
  table.add("GameManager.i_GameMode", &gm.i_GameMode, {1, 2});
  table.add("GameManager.ARROW", &gm.ARROW);
  table.add("GameManager.f_Munites", &gm.f_Munites);
  // Four entries carry a pair of numbers: i_CurrentLevel, i_GameMode, f_Seconds and f_Miliseconds.
  // The rest of the table, f_Munites included, is added without one.
  table.add("GameManager.f_Seconds", &gm.f_Seconds, {0, 59});
  table.add("GameManager.f_Miliseconds", &gm.f_Miliseconds, {0, 100});
  table.add("GameManager.f_Second", &gm.f_Second);
  table.add("GameManager.health", &gm.health);
  table.add("GameManager.i", &gm.i);
  table.add("GameManager.go_SpeedText", &gm.go_SpeedText);
  // The numbering is uneven, so a loop over 1 to 10 can't stand in for the list: there is one
  // entry each for 1, 2, 3, 9 and 10, but three that start with 4, four with 5, six with 6, seven
  // with 7 and eight with 8.
  table.add("GameManager.go_Level1", &gm.go_Level1);
  table.add("GameManager.go_Level2", &gm.go_Level2);
  table.add("GameManager.go_Level3", &gm.go_Level3);
  table.add("GameManager.go_Level4", &gm.go_Level4);
  table.add("GameManager.go_Level41", &gm.go_Level41);
  table.add("GameManager.go_Level42", &gm.go_Level42);
  table.add("GameManager.go_Level5", &gm.go_Level5);
  table.add("GameManager.go_Level51", &gm.go_Level51);
  table.add("GameManager.go_Level52", &gm.go_Level52);
  table.add("GameManager.go_Level53", &gm.go_Level53);
  table.add("GameManager.go_Level6", &gm.go_Level6);
  table.add("GameManager.go_Level61", &gm.go_Level61);
  table.add("GameManager.go_Level62", &gm.go_Level62);
  table.add("GameManager.go_Level63", &gm.go_Level63);
  table.add("GameManager.go_Level64", &gm.go_Level64);
  table.add("GameManager.go_Level65", &gm.go_Level65);
  table.add("GameManager.go_Level7", &gm.go_Level7);
  table.add("GameManager.go_Level71", &gm.go_Level71);
  table.add("GameManager.go_Level72", &gm.go_Level72);
  table.add("GameManager.go_Level73", &gm.go_Level73);
  table.add("GameManager.go_Level74", &gm.go_Level74);
  table.add("GameManager.go_Level75", &gm.go_Level75);
  table.add("GameManager.go_Level76", &gm.go_Level76);
  table.add("GameManager.go_Level8", &gm.go_Level8);
  table.add("GameManager.go_Level81", &gm.go_Level81);
  table.add("GameManager.go_Level82", &gm.go_Level82);
  table.add("GameManager.go_Level83", &gm.go_Level83);
  table.add("GameManager.go_Level84", &gm.go_Level84);
  table.add("GameManager.go_Level85", &gm.go_Level85);
  table.add("GameManager.go_Level86", &gm.go_Level86);
  table.add("GameManager.go_Level87", &gm.go_Level87);
  table.add("GameManager.go_Level9", &gm.go_Level9);
  table.add("GameManager.go_Level10", &gm.go_Level10);
  table.add("GameManager.go_Mission", &gm.go_Mission);
  table.add("GameManager.go_MissionImage", &gm.go_MissionImage);
  table.add("GameManager.go_MainCamera", &gm.go_MainCamera);
  table.add("GameManager.go_Timer", &gm.go_Timer);
  table.add("GameManager.charCamera", &gm.charCamera);
  table.add("GameManager.go_Level1Camera", &gm.go_Level1Camera);
  table.add("GameManager.go_Level2Camera", &gm.go_Level2Camera);
  table.add("GameManager.go_Level3Camera", &gm.go_Level3Camera);
  table.add("GameManager.go_Level4Camera", &gm.go_Level4Camera);
  table.add("GameManager.go_Level5Camera", &gm.go_Level5Camera);
  table.add("GameManager.go_Level6Camera", &gm.go_Level6Camera);
  table.add("GameManager.go_Level7Camera", &gm.go_Level7Camera);
  table.add("GameManager.go_Level8Camera", &gm.go_Level8Camera);
  table.add("GameManager.go_Level9Camera", &gm.go_Level9Camera);
  table.add("GameManager.go_Level10Camera", &gm.go_Level10Camera);
  table.add("GameManager.go_FlatCamera", &gm.go_FlatCamera);
  table.add("GameManager.bus_Number", &gm.bus_Number);
  table.add("GameManager.current_Color", &gm.current_Color);
  table.add("GameManager.f_Timer", &gm.f_Timer);
  table.add("GameManager.horseSpeed", &gm.horseSpeed);
  table.add("GameManager.stoptime", &gm.stoptime);
  table.add("GameManager.starttime", &gm.starttime);

  // Class-wide flags of the components.
  table.add("GameController.down1", &GameController::down1);
  table.add("GameController.gameend", &GameController::gameend);
  table.add("GameController.gameover", &GameController::gameover);
  table.add("GameController.levelcomplet", &GameController::levelcomplet);
  table.add("GameController.failure", &GameController::failure);
  table.add("GameController.failedOn", &GameController::failedOn);
  // The class prefix keeps keys apart where field names repeat: this one and GameManager.time, or
  // the i of GameManager, game1, game2 and game3.
  table.add("TimeHandler.time", &TimeHandler::time);
  table.add("CapsuleManController1.speed", &CapsuleManController1::speed);
  table.add("CapsuleManController1.move1", &CapsuleManController1::move1);
  table.add("CapsuleManController1.check", &CapsuleManController1::check);
  table.add("CapsuleManController1.speed1", &CapsuleManController1::speed1);
  table.add("CapsuleManController1.press2", &CapsuleManController1::press2);
  table.add("game1.i", &game1::i);
  table.add("game2.i", &game2::i);
  table.add("game3.i", &game3::i);
  table.add("game3.place", &game3::place);
  table.add("gamewin.speed", &gamewin::speed);
  table.add("gamewin.stop1", &gamewin::stop1);
  table.add("stoponcolider.crashed", &stoponcolider::crashed);
  table.add("stoponcolider.speedup", &stoponcolider::speedup);
  table.add("lives.live", &lives::live);
  table.add("RateUs.RateUsCount", &RateUs::RateUsCount);
}

// Static fields keep their last values after an engine is destroyed, which is why run_scenario
// calls this before make_game. If one scenario ends with lives::live at 5, the next in the same
// process would otherwise be set up with 5 in place of 8. Each static field that
// register_game_state publishes has a line here, and the two lists have to be kept in step by
// hand.
void reset_game_state() {
  // The same values as the fields' definitions.
  GameManager::ResetForTests();
  GameController::down1 = false;
  GameController::gameend = false;
  GameController::gameover = false;
  GameController::levelcomplet = false;
  GameController::failure = 0;
  GameController::failedOn.clear();
  // One of four static fields whose starting value is not zero, false or empty; the others are
  // speed at 200, speed1 at 0.1 and live at 8. Zeroing them all in bulk would get these wrong.
  TimeHandler::time = 3;
  CapsuleManController1::speed = 200;
  CapsuleManController1::move1 = false;
  CapsuleManController1::check = false;
  CapsuleManController1::speed1 = 0.1f;
  CapsuleManController1::press2 = false;
  game1::i = 0;
  game2::i = 0;
  game3::i = 0;
  game3::place = 0;
  gamewin::speed = 0;
  gamewin::stop1 = false;
  lives::live = 8;
  stoponcolider::speedup = false;
  stoponcolider::crashed = 0;
  RateUs::RateUsCount = 0;
}

// make_game calls this for each engine before a scene is loaded, so the first unload is covered
// too. The lambda captures nothing and asks for the instance when it runs, so it holds no
// reference that could go stale. It ignores which scene is leaving: each unload clears the
// catalogue.
void connect_game_state(engine::Engine& engine) {
  // The catalogue points into the scene that is going away.
  engine.add_scene_unload_listener(
      [](const engine::SceneInfo&) { GameManager::Instance().ClearCatalogue(); });
}

}  // namespace app
