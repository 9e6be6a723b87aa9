// The engine core: lifecycle, the enabled rule, entry-point errors, time, delayed
// calls, routines, scene loads and the name index.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/button.hpp"
#include "platform/engine.hpp"
#include "platform/sanitizer.hpp"
#include "platform/prefs.hpp"
#include "platform/random.hpp"
#include "support/alloc_counter.hpp"

namespace {

using engine::Engine;
using engine::GameObject;

// Shared journal of the suite. Recorder callbacks append "label.event" here and the tests compare
// its content and order. It outlives each test, so SetUp clears it; some tests also clear it
// midway, to look at one phase alone.
std::vector<std::string> g_events;
// Label of the next Recorder: awake() runs inside add_component, before a caller could set it.
std::string g_next_label = "r";

// Turns engine callbacks and operations into journal entries, so that a test can check both
// whether something ran and in which order.
class Recorder : public engine::Component {
 public:
  // Taking the label also puts "r" back, so a Recorder added without recorder() does not inherit
  // the label of an earlier one.
  std::string label = std::exchange(g_next_label, "r");
  void awake() override { g_events.push_back(label + ".awake"); }
  void on_enable() override { g_events.push_back(label + ".enable"); }
  void on_disable() override { g_events.push_back(label + ".disable"); }
  void start() override { g_events.push_back(label + ".start"); }
  void update() override { g_events.push_back(label + ".update"); }
  void on_destroy() override { g_events.push_back(label + ".destroy"); }
  void on_scene_loaded(const engine::SceneInfo& s) override {
    g_events.push_back(label + ".loaded:" + s.name);
  }
  void ping() { g_events.push_back(label + ".ping"); }
  // Hides "A", then looks up a hidden object: the reaction stops after the first step.
  void halfway() {
    find("A").set_active(false);
    find("Nowhere").set_active(true);
    g_events.push_back(label + ".unreachable");
  }
  // Waits on two clocks in turn: the first wait follows time_scale, the second does not, and it
  // starts only once the first is over. Both lengths are taken by value, so they live in the
  // coroutine frame across the waits.
  engine::Routine waits(double scaled, double real) {
    g_events.push_back(label + ".routine-begin");
    co_await engine::wait_seconds(scaled);
    g_events.push_back(label + ".scaled-done");
    co_await engine::wait_real_seconds(real);
    g_events.push_back(label + ".real-done");
  }
  // The wait before the failing look-up moves the error out of start_routine, which runs a routine
  // up to its first wait, and into a later frame's resume.
  engine::Routine failing() {
    co_await engine::next_frame();
    find("Nowhere");
    g_events.push_back(label + ".unreachable");
  }
  engine::OperationTable operations() const override {
    // Only the methods listed here can be called by name. The array is static, so it outlives the
    // call that returns it.
    static constexpr engine::Operation ops[] = {ENGINE_OP(Recorder, ping),
                                                ENGINE_OP(Recorder, halfway)};
    return ops;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
  // The label must be in place before add_component, because the new component takes it during
  // construction and awake() may already use it.
  Recorder& recorder(GameObject& o, std::string label) {
    g_next_label = std::move(label);
    return o.add_component<Recorder>();
  }
  // At the default step 60 frames make one second, so 30 frames carry scaled time forward by half
  // a second while time_scale is 1.
  void frames(int n, float dt = 1.0f / 60) {
    for (int k = 0; k < n; ++k) e.step(dt);
  }
  bool saw(const std::string& ev) const {
    return std::find(g_events.begin(), g_events.end(), ev) != g_events.end();
  }
  std::size_t count(const std::string& ev) const {
    return static_cast<std::size_t>(std::count(g_events.begin(), g_events.end(), ev));
  }
  Engine e;
};

TEST_F(EngineTest, LifecycleOrderAndStartBeforeFirstUpdate) {
  GameObject& o = e.create_object("A");
  recorder(o, "a");
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake", "a.enable"}));
  frames(2);
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake", "a.enable", "a.start", "a.update",
                                                "a.update"}));
  g_events.clear();
  e.destroy(o);
  EXPECT_TRUE(g_events.empty()) << "destruction waits for the end of the frame";
  frames(1);
  // An object marked for destruction still gets that frame's update; on_disable then comes before
  // on_destroy.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.update", "a.disable", "a.destroy"}));
}

TEST_F(EngineTest, DisabledComponentGetsNoStartOrUpdateButAwakes) {
  GameObject& o = e.create_object("A");
  auto& r = recorder(o, "a");
  // recorder() has already run awake by now; switching the component off before the first frame is
  // what holds start back.
  r.set_enabled(false);
  frames(3);
  EXPECT_TRUE(saw("a.awake"));
  EXPECT_FALSE(saw("a.start"));
  EXPECT_FALSE(saw("a.update"));
  r.set_enabled(true);
  frames(1);
  EXPECT_TRUE(saw("a.start"));
  // One frame gives one update: the three frames spent disabled are not made up for.
  EXPECT_EQ(count("a.update"), 1u);
}

TEST_F(EngineTest, HiddenObjectAwakesOnlyWhenFirstShown) {
  // Outside a scene build awake would run inside add_component, while the parent is still active.
  // The build holds it back, so that the parent can be hidden first.
  e.begin_scene_build();
  GameObject& parent = e.create_object("P");
  GameObject& child = e.create_object("C", &parent);
  recorder(child, "c");
  parent.set_active(false);
  e.end_scene_build();
  frames(2);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(e.find("C"), nullptr) << "a child of a hidden parent is not found";
  parent.set_active(true);
  // Showing the parent runs awake and enable of the child's component within set_active itself; no
  // frame passes in between.
  EXPECT_EQ(g_events, (std::vector<std::string>{"c.awake", "c.enable"}));
  EXPECT_EQ(e.find("C"), &child);
  parent.set_active(false);
  EXPECT_TRUE(saw("c.disable"));
}

TEST_F(EngineTest, MissingObjectEndsOnlyTheCurrentReaction) {
  GameObject& a = e.create_object("A");
  GameObject& b = e.create_object("B");
  recorder(b, "b");
  // A mark is a position in the log, so the checks below see only lines written after it.
  std::size_t mark = e.log().mark();
  e.call_operation(b, "halfway", "test");
  EXPECT_FALSE(a.active_self()) << "the step already done stays done";
  EXPECT_FALSE(saw("b.unreachable"));
  ASSERT_TRUE(e.log().contains_since(mark, "missing object \"Nowhere\""));
  EXPECT_TRUE(e.log().contains_since(mark, "Recorder.halfway"));
  // The next receiver still runs.
  e.call_operation(b, "ping", "test");
  EXPECT_TRUE(saw("b.ping"));
}

TEST_F(EngineTest, ALookedUpCallFollowsTheReceiversAsTheyChange) {
  GameObject& a = e.create_object("A");
  GameObject& b = e.create_object("B");
  auto& first = recorder(a, "a1");
  // One cache is handed to each call of this test, although receivers, target and operation change
  // between calls; a stale entry would show up as a wrong or absent ping.
  engine::CallCache cache;
  auto call = [&](GameObject& target, std::string_view op) {
    e.call_operation(target, op, "test", {}, &cache);
  };
  call(a, "ping");
  EXPECT_EQ(cache.count, 1u);
  recorder(a, "a2");  // a receiver added after the look-up is reached
  call(a, "ping");
  // This destroys one component and not its object, so "a2" stays on A. It takes effect at the end
  // of a frame, hence the step before the next call.
  e.destroy(first);
  e.step(1.0f / 60);
  call(a, "ping");  // a destroyed one is not
  recorder(b, "b");
  call(b, "ping");  // another target, another look-up
  std::size_t mark = e.log().mark();
  call(b, "halfway");  // another operation on the same target
  // The error comes from inside halfway, which proves that the new operation ran and not the ping
  // looked up before it.
  EXPECT_TRUE(e.log().contains_since(mark, "missing object \"Nowhere\""));
  std::vector<std::string> pings;
  for (const std::string& ev : g_events) {
    // Updates and the other lifecycle entries are left out; the destroy entry stays, to show where
    // the first receiver drops out between the pings.
    if (ev.ends_with(".ping") || ev.ends_with(".destroy")) pings.push_back(ev);
  }
  EXPECT_EQ(pings, (std::vector<std::string>{"a1.ping", "a1.ping", "a2.ping", "a1.destroy",
                                             "a2.ping", "b.ping"}));
  mark = e.log().mark();
  call(b, "nothing");
  // The caller's text, here "test", opens the error line. An unknown name is reported even though
  // the cache holds receivers from the call before.
  EXPECT_TRUE(e.log().contains_since(mark, "test: no operation \"nothing\" on \"B\""));
}

// Counts calls in a plain int. A Recorder would build strings and so add allocations of its own to
// the ones being measured.
class Tally : public engine::Component {
 public:
  int n = 0;
  void tick() { ++n; }
  engine::OperationTable operations() const override {
    static constexpr engine::Operation ops[] = {ENGINE_OP(Tally, tick)};
    return ops;
  }
};

TEST_F(EngineTest, AButtonCallsThroughItsBindingsWithoutAllocating) {
  // A name past the short-string size: the old press spelt "button \"NAME\"" on the heap.
  GameObject& o = e.create_object("PlayButtonOfTheMainMenu");
  auto& tally = o.add_component<Tally>();
  auto& button = o.add_component<engine::Button>();
  // The binding names no target; the final count shows that the call then reaches the components
  // on the button's own object.
  button.on_click = {engine::Binding{nullptr, "tick"}};
  button.on_press = "tick";
  button.click();  // the first press looks its receivers up
  {
    test_support::AllocationScope allocs;
    for (int i = 0; i < 100; ++i) button.click();
    EXPECT_EQ(allocs.count(), 0u);
  }
  // Each click reaches tick twice, once through on_click and once through on_press: 1 click before
  // the measured block and 100 inside it make 101 * 2 = 202.
  EXPECT_EQ(tally.n, 202);
}

class Looker : public engine::Component {
 public:
  // Fails in each frame at the same place, which is the case the log folds into one line and a
  // count.
  void update() override { find("Absent"); }
};

TEST_F(EngineTest, RepeatedErrorFromOnePlaceIsCountedNotFlooded) {
  e.create_object("L").add_component<Looker>();
  GameObject& r = e.create_object("R");
  recorder(r, "r");
  std::size_t mark = e.log().mark();
  frames(100);
  auto lines = e.log().lines_since(mark);
  std::size_t errors = 0;
  // The comparison adds 0 or 1, so this counts the matching lines and not the errors raised.
  for (auto& l : lines) errors += l.text.find("missing object \"Absent\"") != std::string::npos;
  EXPECT_EQ(errors, 1u) << "one line while the error repeats";
  EXPECT_EQ(count("r.update"), 100u) << "other components keep running";
  e.destroy(*e.find("L"));
  // The first frame raises error number 101 and ends the looker; the second passes without it. One
  // error was written out, which leaves 100 for the repeat count.
  frames(2);
  // The looker still runs in the frame of its destruction: 101 errors in all.
  EXPECT_TRUE(e.log().contains_since(mark, "(repeated 100 more times)"));
}

TEST(Log, ACappedLogKeepsItsTailAndCountsEveryErrorLine) {
  engine::Log log;
  log.set_capacity(10);
  for (int k = 0; k < 25; ++k) {
    // Multiples of 5 are errors: 0, 5, 10, 15 and 20, five in all. The early ones are dropped by
    // the cap, so errors_written() cannot be a count over the kept lines.
    if (k % 5 == 0) log.error("e" + std::to_string(k));
    else log.info("i" + std::to_string(k));
  }
  // The mark counts lines ever written and does not shrink when old ones are dropped.
  EXPECT_EQ(log.mark(), 25u);
  EXPECT_LE(log.lines().size(), 10u);
  // Kept lines retain their overall number. With 10 lines left of 25, for example, the oldest
  // would be number 15.
  EXPECT_EQ(log.first_kept(), 25u - log.lines().size());
  EXPECT_EQ(log.lines().back().text, "i24");
  EXPECT_EQ(log.errors_written(), 5u) << "the dropped errors count too";
  // A mark older than the oldest kept line is allowed and yields just what is left.
  EXPECT_EQ(log.lines_since(0).size(), log.lines().size());
}

TEST(Log, LineTextsSurviveDropsAndTheirStorageIsReusedWithoutAllocating) {
  engine::Log log;
  log.set_capacity(1000);
  // Lines of every length up to a few hundred bytes, so blocks fill, empty and fill again.
  auto line = [](std::size_t k) { return "line " + std::to_string(k) + std::string(k % 300, 'x'); };
  std::size_t k = 0;
  for (; k < 20'000; ++k) log.info(line(k));
  // The oldest kept lines still read as written, after the storage of older ones was reused.
  ASSERT_FALSE(log.lines().empty());
  for (std::size_t i = 0; i < log.lines().size(); ++i) {
    // Line k was the k-th one logged, so the overall number of a kept line is enough to rebuild
    // the text it must have.
    ASSERT_EQ(log.lines()[i].text, line(log.first_kept() + i)) << i;
  }
  // k is 20000 here, so the text has 10 characters and 20000 % 300 = 200 times 'x'; the second
  // part adds 5 more, 215 in all.
  const std::string first = line(k);  // the texts are made before counting
  const std::string second = std::to_string(k);
  std::size_t allocations = 0;
  {
    test_support::AllocationScope scope;
    // 5,000 lines are five times the capacity, so the measured loop drops old lines as well as
    // adding new ones.
    for (int n = 0; n < 5'000; ++n) log.info(first, second);
    allocations = scope.count();
  }
  // Under AddressSanitizer the blocks go back to the heap, so that a stale text is caught.
  if (!engine::kAddressSanitizer) {
    EXPECT_EQ(allocations, 0u) << "a capped log in steady state";
  }
  EXPECT_EQ(log.lines().back().text, first + second) << "two parts make one line";
  log.info(std::string(300'000, 'y'));  // longer than a block
  EXPECT_EQ(log.lines().back().text, std::string(300'000, 'y'));
  log.info("");
  EXPECT_EQ(log.lines().back().text, "");
  // Third from the end is the last line of the loop above: neither the oversized line nor the
  // empty one may disturb the text stored before them.
  EXPECT_EQ(log.lines()[log.lines().size() - 3].text, first + second);
}

TEST_F(EngineTest, UnknownOperationIsOneErrorLine) {
  GameObject& o = e.create_object("A");
  recorder(o, "a");
  std::size_t mark = e.log().mark();
  e.call_operation(o, "NoSuchThing", "button \"x\"");
  auto lines = e.log().lines_since(mark);
  // Exactly one line: the failed call logs nothing besides its error.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "button \"x\": no operation \"NoSuchThing\" on \"A\"");
}

TEST_F(EngineTest, TimeScaleZeroHoldsDelayedCallsAndScaledRoutinesButNotRealWaits) {
  GameObject& o = e.create_object("A");
  auto& r = recorder(o, "a");
  r.invoke("ping", 0.5f);
  e.start_routine(r, r.waits(0.5, 0.5));
  EXPECT_TRUE(saw("a.routine-begin")) << "a routine runs at once up to its first wait";
  e.time().time_scale = 0;
  // Two seconds of real time, four times the delay, yet scaled time stands still and neither the
  // call nor the first wait comes due.
  frames(120);
  EXPECT_FALSE(saw("a.ping"));
  EXPECT_FALSE(saw("a.scaled-done"));
  e.time().time_scale = 1;
  // 30 frames make the half second and 5 more leave room for rounding. The real wait begins only
  // when the scaled one ends, so just a few frames of it have passed by the check below.
  frames(35);
  EXPECT_TRUE(saw("a.ping"));
  EXPECT_TRUE(saw("a.scaled-done"));
  EXPECT_FALSE(saw("a.real-done"));
  e.time().time_scale = 0;
  frames(35);
  EXPECT_TRUE(saw("a.real-done")) << "a real-time wait goes on while the game is frozen";
  EXPECT_EQ(e.routine_count(), 0u);
}

TEST_F(EngineTest, DelayedCallsRunInDueOrderAndCanBeCancelled) {
  GameObject& o = e.create_object("A");
  auto& r = recorder(o, "a");
  r.invoke("ping", 0.2f);
  // Due before the ping. Had it run, it would have hidden "A", which the find below would notice
  // since it sees active objects only.
  r.invoke("halfway", 0.1f);
  EXPECT_TRUE(r.is_invoking("ping"));
  r.cancel_invoke("halfway");
  // 20 frames are a third of a second, past both due times, so a single ping also shows that the
  // call does not repeat.
  frames(20);
  EXPECT_EQ(count("a.ping"), 1u);
  EXPECT_TRUE(e.find("A")) << "the cancelled call did not run";
  EXPECT_FALSE(r.is_invoking("ping"));
}

TEST_F(EngineTest, ManyWaitingCallsKeepTheirOrderThroughCancelsAndTies) {
  // Calls far off, calls due together (first queued runs first), and cancels in the middle:
  // the queue's order is (due, order of queueing) whatever its layout.
  struct Case {
    const char* label;
    float seconds;
  };
  const Case cases[] = {{"late", 1000.0f}, {"b", 0.1f}, {"gone", 0.05f}, {"c", 0.1f},
                        {"a", 0.05f},      {"d", 0.2f}, {"gone2", 0.2f}, {"e", 0.3f}};
  for (const Case& c : cases) {
    GameObject& o = e.create_object(c.label);
    // Each call sits on an object of its own, so a cancel touches just the one entry meant.
    recorder(o, c.label).invoke("ping", c.seconds);
  }
  for (int k = 0; k < 500; ++k) recorder(e.create_object("far"), "far").invoke("ping", 500.0f);
  e.find("gone")->get_component<Recorder>()->cancel_invoke("ping");
  // Without a name the cancel drops whatever calls the component has waiting.
  e.find("gone2")->get_component<Recorder>()->cancel_invoke();
  // 8 cases and 500 far calls, less the 2 cancelled: 506.
  EXPECT_EQ(e.pending_invokes(), 506u);
  g_events.clear();
  frames(30);
  std::vector<std::string> pings;
  for (const std::string& ev : g_events) {
    if (ev.ends_with(".ping")) pings.push_back(ev);
  }
  // Half a second has passed. "b" and "c" are both due at 0.1 and keep their queueing order, while
  // "a" overtakes them although it was queued later.
  EXPECT_EQ(pings, (std::vector<std::string>{"a.ping", "b.ping", "c.ping", "d.ping", "e.ping"}));
  // 506 less the 5 that ran: the 500 far ones and "late".
  EXPECT_EQ(e.pending_invokes(), 501u) << "the far ones wait";
}

TEST_F(EngineTest, RoutinesEndWithTheirObject) {
  GameObject& o = e.create_object("A");
  auto& r = recorder(o, "a");
  e.start_routine(r, r.waits(1.0, 0));
  o.set_active(false);
  EXPECT_EQ(e.routine_count(), 0u) << "hiding an object ends its routines";
  // Showing the object again does not bring the ended routine back, so a new one is started for
  // the destroy case.
  o.set_active(true);
  e.start_routine(r, r.waits(1.0, 0));
  e.destroy(o);
  // 100 frames are about 1.67 seconds, longer than the wait of 1.0, so a routine still alive would
  // have written its entry.
  frames(100);
  EXPECT_FALSE(saw("a.scaled-done"));
  EXPECT_EQ(e.routine_count(), 0u);
}

TEST_F(EngineTest, ErrorInsideRoutineIsLoggedAndEndsIt) {
  GameObject& o = e.create_object("A");
  auto& r = recorder(o, "a");
  std::size_t mark = e.log().mark();
  e.start_routine(r, r.failing());
  frames(3);
  EXPECT_FALSE(saw("a.unreachable"));
  // For a routine the message names the component type and the word "routine" where an operation's
  // name would otherwise stand.
  EXPECT_TRUE(e.log().contains_since(mark, "Recorder.routine: missing object \"Nowhere\""));
  EXPECT_EQ(e.routine_count(), 0u);
}

TEST_F(EngineTest, FindUsesActiveObjectsOnlyAndPaths) {
  GameObject& a1 = e.create_object("Same");
  GameObject& a2 = e.create_object("Same");
  GameObject& root = e.create_object("Root");
  GameObject& child = e.create_object("Child", &root);
  // Of several active objects with one name the earliest created is found; once it is hidden the
  // next one takes its place.
  EXPECT_EQ(e.find("Same"), &a1);
  a1.set_active(false);
  EXPECT_EQ(e.find("Same"), &a2);
  EXPECT_EQ(e.find_path("Root/Child"), &child);
  EXPECT_EQ(root.find_child("Child"), &child);
  child.set_name("Renamed");
  EXPECT_EQ(e.find("Child"), nullptr);
  EXPECT_EQ(e.find("Renamed"), &child);
  // find() answers null for an unknown name, while require() throws.
  EXPECT_THROW(e.require("Child"), engine::MissingObject);
  child.set_tag("Mission");
  EXPECT_EQ(e.find_with_tag("Mission"), std::vector<GameObject*>{&child});
}

// The name index keeps each name's first active object up to date through every kind of
// change; checked against a walk over all objects after each random step.
TEST_F(EngineTest, NameIndexAgreesWithAWalkThroughRandomChanges) {
  // A fixed seed makes a failing step come up again on the next run.
  engine::Random rng(7);
  const char* const names[] = {"A", "B", "C", "D"};
  std::vector<GameObject*> all;
  for (int step = 0; step < 3000; ++step) {
    // The upper bound is exclusive, so this draws 0 to 5, and 5 is the destroy branch at the end.
    const int what = rng.range(0, 6);
    GameObject* some = all.empty() ? nullptr : all[static_cast<std::size_t>(rng.range(0, static_cast<int>(all.size())))];
    // With no object left there is nothing to change, so one is created whatever was drawn.
    if (what == 0 || !some) {
      GameObject* parent = some && rng.range(0, 2) == 0 ? some : nullptr;
      all.push_back(&e.create_object(names[rng.range(0, 4)], parent));
    } else if (what == 1 || what == 2) {
      some->set_active(!some->active_self());
    } else if (what == 3) {
      some->set_name(names[rng.range(0, 4)]);
    } else if (what == 4) {
      GameObject* other = all[static_cast<std::size_t>(rng.range(0, static_cast<int>(all.size())))];
      bool cycle = false;
      // Walks from the new parent up to its root. Meeting the object itself on the way, or at the
      // very start, means the move would close a loop, and it is skipped.
      for (GameObject* g = other; g; g = g->parent()) cycle = cycle || g == some;
      if (!cycle) some->set_parent(other);
    } else {
      e.destroy_immediate(*some);
      // Children go with a destroyed object, so the list is filtered by the flag and not just by
      // the one pointer.
      std::erase_if(all, [](GameObject* o) { return o->destroyed(); });
    }
    for (const char* name : names) {
      GameObject* expected = nullptr;
      for (GameObject* o : all) {
        // Ids grow in order of creation, so the lowest id among the active objects of that name is
        // the one find() must return.
        if (o->name() == name && o->active_in_hierarchy() && (!expected || o->id() < expected->id())) expected = o;
      }
      ASSERT_EQ(e.find(name), expected) << "step " << step << ", name " << name;
    }
  }
}

// A service that keeps the first copy and destroys later ones.
class Service : public engine::Component {
 public:
  static Service* instance;
  void awake() override {
    // A later copy gives up its whole object and returns before touching instance, so the first
    // copy stays registered.
    if (instance && instance != this) {
      engine().destroy(game_object());
      return;
    }
    instance = this;
    engine().dont_destroy_on_load(game_object());
  }
  void on_destroy() override {
    // Only the registered copy clears the pointer; otherwise the end of a duplicate would
    // unregister the one still in use.
    if (instance == this) instance = nullptr;
  }
};
Service* Service::instance = nullptr;

TEST_F(EngineTest, SceneLoadsAtFrameEndKeepPersistentObjectsAndNotify) {
  // The pointer is static and outlives a single test, so a value left behind would make the first
  // Service here destroy itself.
  Service::instance = nullptr;
  int builds = 0;
  e.set_build_list({{"Menu", "menu"}, {"Play", "play"}, {"Broken", "broken"}});
  // Loading has two stages: the preparer either returns a builder or sets an error and returns an
  // empty function. A refusal thus comes before anything of the running scene is given up.
  e.set_scene_preparer([&](const engine::SceneBuildEntry& entry, std::string& error)
                           -> std::function<void(Engine&)> {
    if (entry.name == "Broken") {
      error = "broken.scene:3: bad value";
      return {};
    }
    // The name is copied into the builder, because the builder runs after this call has returned
    // and the entry is only a reference. The counter lives in the test body and can be captured by
    // reference.
    return [&builds, name = entry.name](Engine& en) {
      ++builds;
      GameObject& svc = en.create_object("Sound");
      svc.add_component<Service>();
      GameObject& local = en.create_object(name + "Object");
      auto& r = local.add_component<Recorder>();
      // Set after add_component, so awake is recorded under "r" and later callbacks under the
      // scene's name.
      r.label = name;
    };
  });
  ASSERT_TRUE(e.load_scene_now(0));
  EXPECT_TRUE(saw("Menu.loaded:Menu"));
  Service* first = Service::instance;
  ASSERT_NE(first, nullptr);
  frames(1);

  e.load_scene("Play");
  EXPECT_TRUE(e.find("MenuObject")) << "the load waits for the end of the frame";
  frames(1);
  EXPECT_EQ(e.active_scene().name, "Play");
  EXPECT_EQ(e.active_scene().build_index, 1);
  EXPECT_EQ(e.find("MenuObject"), nullptr);
  EXPECT_TRUE(saw("Menu.destroy"));
  // The second Sound object asked for its own destruction while the scene was being built; this
  // frame carries it out before the count.
  frames(1);
  EXPECT_EQ(Service::instance, first) << "the later copy destroyed itself";
  EXPECT_EQ(e.objects_named("Sound").size(), 1u);

  std::size_t mark = e.log().mark();
  e.load_scene(2);
  frames(1);
  EXPECT_EQ(e.active_scene().name, "Play") << "a refused scene leaves the game as it was";
  EXPECT_TRUE(e.find("PlayObject"));
  EXPECT_TRUE(e.log().contains_since(mark, "refused \"Broken\": broken.scene:3: bad value"));
  // Menu and Play were built; Broken never got as far as a builder.
  EXPECT_EQ(builds, 2);
}

TEST_F(EngineTest, TransformsCompose) {
  GameObject& parent = e.create_object("P");
  GameObject& child = e.create_object("C", &parent);
  parent.set_position({10, 0, 0});
  parent.set_euler_angles({0, 90, 0});
  child.set_local_position({0, 0, 1});
  engine::Vec3 p = child.position();
  // A quarter turn about y takes the parent's local +z to world +x, so the child sits at 10 + 1 =
  // 11.
  EXPECT_NEAR(p.x, 11, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  child.set_position({10, 0, -2});  // world -z is the parent's local +x
  EXPECT_NEAR(child.local_position().x, 2, 1e-4);
  EXPECT_NEAR(child.local_position().z, 0, 1e-4);

  parent.set_rotation(engine::Quat::identity());
  parent.set_position({0, 0, 0});
  parent.translate({0, 0, 2});
  EXPECT_NEAR(parent.position().z, 2, 1e-5);
  parent.rotate({0, 90, 0});
  // translate() moves along the object's own axes: after the turn one unit of local z goes from
  // (0, 0, 2) to (1, 0, 2).
  parent.translate({0, 0, 1});  // forward is now +x
  EXPECT_NEAR(parent.position().x, 1, 1e-5);
  // The target shares the object's x and y and lies ahead in z, so the object must face world +z
  // again.
  parent.look_at({1, 0, 10});
  EXPECT_NEAR(parent.forward().z, 1, 1e-5);
}

TEST(Math, EulerRoundTrip) {
  const engine::Vec3 cases[] = {{0, 0, 0},    {10, 20, 30},  {0, 90, 0},   {0, 0, 359.3871f},
                                {45, 180, 5}, {300, 10, 200}, {89, 0, 0},  {7, 0, 0}};
  for (engine::Vec3 c : cases) {
    engine::Quat q = engine::Quat::euler(c);
    engine::Quat back = engine::Quat::euler(q.euler_angles());
    // Compares the rotations and not the angles, since different Euler triples can describe the
    // same rotation.
    EXPECT_LT(engine::Quat::angle(q, back), 0.05f) << c.x << " " << c.y << " " << c.z;
  }
  engine::Vec3 e = engine::Quat::euler({0, 0, -0.6129f}).euler_angles();
  // Angles come back in the range from 0 to 360, so -0.6129 reads as 359.3871.
  EXPECT_NEAR(e.z, 360 - 0.6129f, 1e-3);
}

TEST(RandomSource, RangesAndDeterminism) {
  engine::Random a(42), b(42);
  bool saw_min = false;
  for (int k = 0; k < 20000; ++k) {
    float f = a.range(1.3f, 1.5f);
    EXPECT_EQ(f, b.range(1.3f, 1.5f));
    ASSERT_GE(f, 1.3f);
    // The float range may return its upper bound, whereas the int range below excludes it.
    ASSERT_LE(f, 1.5f);
    int i = a.range(0, 3);
    // The result is not needed, but b must draw as often as a, or the two would fall out of step
    // at the next float.
    b.range(0, 3);
    ASSERT_GE(i, 0);
    ASSERT_LT(i, 3);
    saw_min |= i == 0;
  }
  EXPECT_TRUE(saw_min);
  // An empty range yields its lower bound.
  EXPECT_EQ(a.range(5, 5), 5);
}

}  // namespace
