// Message maps: the walk from an object's class up to the root, the answers
// of OnMessage, WM_NOTIFY, message 0, nested deliveries and the callbacks.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/callback.h"
#include "toolkit/message_target.h"
#include "toolkit/messages.h"

namespace {

// Delivers messages to small target classes and checks which handler runs, what it answers and
// which context is current meanwhile. OnMessage looks for an entry in the map of the object's
// class and then in those of its parents; the handlers append to a log and return distinct
// numbers, so a result names the handler that produced it. Later tests cover the map search by
// itself, nested deliveries, a target that is a second base, and callbacks bound to member
// functions.
constexpr UINT kA = WM_USER + 1;
constexpr UINT kB = WM_USER + 2;
constexpr UINT kC = WM_USER + 3;
constexpr UINT kUnknown = WM_USER + 99;

class Base : public GMessageTarget {
  LUMENO_MESSAGE_MAP_CLASS()
 public:
  // Virtual on purpose: Base's map stores &Base::OnA, and calling through that pointer runs the
  // override when the object is a Derived.
  virtual int OnA(WPARAM w, LPARAM l) {
    log += "Base::A(" + std::to_string(w) + "," + std::to_string(l) + ")";
    return 10;
  }
  int OnB() {
    log += "Base::B";
    return 11;
  }
  int OnNotify(WPARAM, LPARAM) override {
    log += "OnNotify";
    return 12;
  }
  std::string log;
};

// Entries may name handlers with two, one or no parameters; OnB takes none and the message's
// arguments are dropped.
LUMENO_BEGIN_MESSAGE_MAP(Base, GMessageTarget)
LUMENO_ON_MESSAGE(kA, &Base::OnA)
LUMENO_ON_MESSAGE(kB, &Base::OnB)
// Never reached: WM_NOTIFY goes to OnNotify before any map.
LUMENO_ON_MESSAGE(WM_NOTIFY, &Base::OnB)
LUMENO_END_MESSAGE_MAP()

// No record of its own: Base's serves.
class NoMap : public Base {};

class Derived : public Base {
  LUMENO_MESSAGE_MAP_CLASS()
 public:
  int OnA(WPARAM, LPARAM) override {
    log += "Derived::A";
    return 20;
  }
  // Not an override of OnB but a separate function, reached because Derived's own entry for kB is
  // found before Base's.
  int OnOwnB(WPARAM, LPARAM) {
    log += "Derived::B";
    return 21;
  }
  int OnC(WPARAM w) {
    log += "Derived::C(" + std::to_string(w) + ")";
    return 22;
  }
};

// The order matters to the tests: message 0 takes the first entry, so kB has to stay ahead of kC.
LUMENO_BEGIN_MESSAGE_MAP(Derived, Base)
LUMENO_ON_MESSAGE(kB, &Derived::OnOwnB)
LUMENO_ON_MESSAGE(kC, &Derived::OnC)
LUMENO_END_MESSAGE_MAP()

// A record with an empty map: the walk goes on to Base.
class EmptyDerived : public Base {
  LUMENO_MESSAGE_MAP_CLASS()
};
LUMENO_EMPTY_MESSAGE_MAP(EmptyDerived, Base)

class NoRecord : public Base {
 public:
  // Without class info there is no map to start from, so OnMessage answers kStatusNoClassInfo even
  // for kA, which Base handles.
  const GClassInfo* GetClassInfo() override { return nullptr; }
};

// The expected answer and log for one message sent to one object; an empty log means that no
// handler ran.
struct WalkCase {
  const char* name;
  int object;  // 0 Base, 1 NoMap, 2 Derived, 3 EmptyDerived, 4 NoRecord
  UINT message;
  int answer;
  const char* log;
};

class MapWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(MapWalk, AnswersAndHandlers) {
  const WalkCase& c = GetParam();
  Base base;
  NoMap noMap;
  Derived derived;
  EmptyDerived empty;
  NoRecord none;
  // The order must match the numbers listed at WalkCase::object. The calls go through Base
  // pointers, so the class info has to come from the object's real class.
  Base* objects[] = {&base, &noMap, &derived, &empty, &none};
  Base* target = objects[c.object];
  EXPECT_EQ(target->OnMessage(c.message, 3, 4), c.answer);
  EXPECT_EQ(target->log, c.log);
}

// For example, kA sent to Derived: its map holds just kB and kC, the walk moves to Base, finds OnA
// there, and the virtual call answers 20. An unknown message runs past the root and gives
// kStatusNotHandled.
INSTANTIATE_TEST_SUITE_P(
    Toolkit, MapWalk,
    ::testing::Values(
        WalkCase{"OwnHandler", 0, kA, 10, "Base::A(3,4)"},
        WalkCase{"NoArgumentHandler", 0, kB, 11, "Base::B"},
        WalkCase{"ClassWithoutRecordUsesItsBase", 1, kA, 10, "Base::A(3,4)"},
        // The base's entry names a virtual: the override answers.
        WalkCase{"BaseEntryReachesOverride", 2, kA, 20, "Derived::A"},
        WalkCase{"DerivedEntryShadowsBase", 2, kB, 21, "Derived::B"},
        WalkCase{"OneArgumentHandler", 2, kC, 22, "Derived::C(3)"},
        WalkCase{"NotifyNeverWalksTheMaps", 2, WM_NOTIFY, 12, "OnNotify"},
        WalkCase{"NotHandledIsMinusTwo", 2, kUnknown, kStatusNotHandled, ""},
        WalkCase{"NoRecordIsMinusOne", 4, kA, kStatusNoClassInfo, ""},
        // Message 0 matches the first entry of the nearest map with entries.
        WalkCase{"MessageZeroTakesNearestFirstEntry", 2, 0, 21, "Derived::B"},
        WalkCase{"MessageZeroSkipsEmptyMap", 3, 0, 10, "Base::A(3,4)"},
        WalkCase{"EmptyMapPassesOn", 3, kB, 11, "Base::B"}),
    [](const auto& info) { return std::string(info.param.name); });

// The search covers one map and does not climb to the parent, so kA, which only Base lists, is not
// found here. A zero argument matches any entry, while a non-zero one must agree: signature 7 and
// the 5 both rule out kC's entry.
TEST(FindMessageMapEntry, ZeroQueryValuesMatchAnything) {
  const GMessageMapEntry* map = Derived::kMessageMap;
  EXPECT_EQ(FindMessageMapEntry(nullptr, kB, 0, 0, 0), nullptr);
  EXPECT_EQ(FindMessageMapEntry(map, kB, 0, 0, 0), &map[0]);
  // OnC takes one parameter, yet its entry carries the two-argument signature, so the number of
  // parameters cannot be read from it.
  EXPECT_EQ(FindMessageMapEntry(map, kC, 0, 0, kMessageSignatureWL), &map[1]);
  EXPECT_EQ(FindMessageMapEntry(map, kC, 0, 0, 7), nullptr);
  EXPECT_EQ(FindMessageMapEntry(map, kC, 5, 0, 0), nullptr);
  EXPECT_EQ(FindMessageMapEntry(map, kA, 0, 0, 0), nullptr);
  EXPECT_EQ(FindMessageMapEntry(map, 0, 0, 0, 0), &map[0]);
  EXPECT_EQ(Derived::kClassInfo.parent, &Base::kClassInfo);
  EXPECT_EQ(Base::kClassInfo.parent, &GMessageTarget::kClassInfo);
  EXPECT_EQ(GMessageTarget::kClassInfo.parent, nullptr);
  EXPECT_EQ(GMessageTarget::kClassInfo.map[0].signature, 0u);
}

// A handler that delivers again to its own object, once with a context and
// once as a broadcast does (no context).
class Nester : public GMessageTarget {
  LUMENO_MESSAGE_MAP_CLASS()
 public:
  int Outer() {
    seen.push_back(CurrentContext());
    GMessageContext inner(this, kB, 0, 0);
    // During this call inner is current and the outer context is set aside; it must be back when
    // Deliver returns.
    Deliver(kB, 0, 0, &inner);
    seen.push_back(CurrentContext());
    Deliver(kC, 0, 0, nullptr);
    seen.push_back(CurrentContext());
    // Copied after both nested deliveries, so it holds the count that Inner saw.
    savedDuring = savedInInner;
    return 1;
  }
  int Inner() {
    seen.push_back(CurrentContext());
    savedInInner = SavedContextCount();
    return 1;
  }
  int Broadcast() {
    seen.push_back(CurrentContext());
    return 1;
  }
  // Addresses to compare, not to follow: inner lives on Outer's stack and is gone by the time the
  // test reads this list.
  std::vector<GMessageContext*> seen;
  int savedInInner = -1;
  int savedDuring = -1;
};

LUMENO_BEGIN_MESSAGE_MAP(Nester, GMessageTarget)
LUMENO_ON_MESSAGE(kA, &Nester::Outer)
LUMENO_ON_MESSAGE(kB, &Nester::Inner)
LUMENO_ON_MESSAGE(kC, &Nester::Broadcast)
LUMENO_END_MESSAGE_MAP()

TEST(Deliver, NestedDeliveriesRestoreTheOuterContext) {
  Nester n;
  GMessageContext outer(&n, kA, 0, 0);
  EXPECT_EQ(n.Deliver(kA, 0, 0, &outer), 1);
  // Five entries in order: Outer at its start, Inner, Outer again, Broadcast, Outer at its end.
  ASSERT_EQ(n.seen.size(), 5u);
  EXPECT_EQ(n.seen[0], &outer);
  EXPECT_NE(n.seen[1], &outer);  // the inner context
  EXPECT_NE(n.seen[1], nullptr);
  EXPECT_EQ(n.seen[2], &outer);  // restored after the nested delivery
  EXPECT_EQ(n.seen[3], nullptr);  // a broadcast has no context
  EXPECT_EQ(n.seen[4], &outer);  // and restores it too
  // While Inner ran, one context, the outer one, was saved.
  EXPECT_EQ(n.savedDuring, 1);
  // With the outermost delivery finished, nothing stays current and nothing stays saved.
  EXPECT_EQ(n.CurrentContext(), nullptr);
  EXPECT_EQ(n.SavedContextCount(), 0);
}

TEST(MessageTarget, StartsDeadAndMarksAlive) {
  Base b;
  EXPECT_EQ(b.AliveMarker(), 0u);
  b.MarkAlive(true);
  EXPECT_EQ(b.AliveMarker(), 0xAAFFCCEEu);
  EXPECT_TRUE(b.IsAlive());
  // Base overrides none of these hooks, so the answers are the inherited defaults.
  EXPECT_EQ(b.OnCreate(), 1);
  EXPECT_EQ(b.Create(nullptr), 1);
  EXPECT_EQ(b.ReservedHook(), 0);
  EXPECT_NE(b.GetScheme(), nullptr);
}

// Two bases, the target second: entries and callbacks must reach the right
// part of the object.
struct Front {
  // The virtual destructor and the field give Front a size of its own, which puts the target part
  // of TwoBases at a different address from the whole object.
  virtual ~Front() = default;
  int frontValue = 111;
};

class TwoBases : public Front, public Base {
  LUMENO_MESSAGE_MAP_CLASS()
 public:
  int OnOwn(WPARAM w, LPARAM) { return value + static_cast<int>(w); }
  int Three(int a, int b, int c) { return value + a * 100 + b * 10 + c; }
  int None() { return value; }
  // A distinctive number: a handler called with an unadjusted object pointer would read something
  // else.
  int value = 7000;
};

LUMENO_BEGIN_MESSAGE_MAP(TwoBases, Base)
LUMENO_ON_MESSAGE(kC, &TwoBases::OnOwn)
LUMENO_END_MESSAGE_MAP()

TEST(MessageTarget, HandlersOfASecondBaseSeeTheirObject) {
  TwoBases t;
  GMessageTarget* asTarget = &t;
  EXPECT_EQ(asTarget->OnMessage(kC, 5, 0), 7005);
  // TwoBases has no entry for kA, so the walk reaches Base, whose handler must write to this
  // object's log.
  EXPECT_EQ(asTarget->OnMessage(kA, 1, 2), 10);
  EXPECT_EQ(t.log, "Base::A(1,2)");
}

TEST(Callback, CallsTheMemberOnlyWhenSet) {
  TwoBases t;
  GCallback none;
  EXPECT_FALSE(none.IsSet());
  EXPECT_EQ(none.Call(1, 2, 3), 0);
  GCallback three = GCallback::Of<&TwoBases::Three>(&t);
  EXPECT_TRUE(three.IsSet());
  // 7000 + 1*100 + 2*10 + 3 = 7123; with the arguments left out they count as 0, giving 7000.
  EXPECT_EQ(three.Call(1, 2, 3), 7123);
  EXPECT_EQ(three.Call(), 7000);
  GCallback zero = GCallback::Of<&TwoBases::None>(&t);
  // Call takes up to three arguments whatever the member accepts; None has no parameters, so the
  // nines are dropped.
  EXPECT_EQ(zero.Call(9, 9, 9), 7000);
  // A member without an object counts as not set, and Call answers 0 instead of using the null
  // pointer.
  GCallback noObject = GCallback::Of<&TwoBases::None>(nullptr);
  EXPECT_FALSE(noObject.IsSet());
  EXPECT_EQ(noObject.Call(), 0);
  zero.Clear();
  EXPECT_EQ(zero.Call(), 0);
}

}  // namespace
