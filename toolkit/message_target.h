// Message targets and message maps: the toolkit's own class chain.
//
// Every object that receives messages derives from GMessageTarget. A class
// that handles messages carries a constant GClassInfo record naming its base
// class's record and its own map; OnMessage walks the records from the
// object's class up to the root and calls the first entry for the message.
// The toolkit uses no run-time type information: this chain is its only one.
//
// Adding a class with a map
//
//   // header: once in the class body (it leaves the access public)
//   class GMyWindow : public GWindow {
//     LUMENO_MESSAGE_MAP_CLASS()
//    public:
//     virtual int OnTimer(WPARAM id, LPARAM);   // a virtual: subclasses override it
//     int OnPing();                             // no-argument handlers work too
//   };
//
//   // source: the map, in table order, and the base class's name
//   LUMENO_BEGIN_MESSAGE_MAP(GMyWindow, GWindow)
//     LUMENO_ON_MESSAGE(WM_TIMER, &GMyWindow::OnTimer)
//     LUMENO_ON_MESSAGE(WM_USER + 1, &GMyWindow::OnPing)
//   LUMENO_END_MESSAGE_MAP()
//
//   // a class with a record but no entries of its own
//   LUMENO_EMPTY_MESSAGE_MAP(GMyControl, GControl)
//
// A handler is any member function taking (), (wparam) or (wparam, lparam)
// of integer or pointer type and answering an int status. Naming a virtual
// function reaches the override of the object's class, so a subclass that
// only overrides the operation needs no map of its own. The tables are
// constant data: they exist before any static initialiser runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "foundation/heap_handle.h"
#include "platform/win_types.h"

class GMessageTarget;
class GScheme;

// handler(target, wparam, lparam) -> status; the target is converted to the
// handler's own class inside (the this adjustment).
using GMessageHandler = int (*)(GMessageTarget* target, WPARAM wparam, LPARAM lparam);

// The only handler kind of the system: wparam and lparam in, a status out.
constexpr std::uint32_t kMessageSignatureWL = 3;

struct GMessageMapEntry {
  std::uint32_t message;
  std::uint32_t code;       // notification code; 0 in every map
  std::uint32_t id;         // control identifier; 0 in every map
  std::uint32_t signature;  // 0 ends the map
  GMessageHandler handler;
};

struct GClassInfo {
  const GClassInfo* parent;  // null at the root
  const GMessageMapEntry* map;
};

// The first entry of the map matching every non-zero query value; null at
// the terminating entry or for a null map.
const GMessageMapEntry* FindMessageMapEntry(const GMessageMapEntry* map, std::uint32_t message,
                                            std::uint32_t code, std::uint32_t id,
                                            std::uint32_t signature);

// One delivery. A handler forwards the message it handles by rewriting
// target, message and parameters and raising the redispatch flag (Redirect);
// the dispatcher then delivers the rewritten message once more.
class GMessageContext {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  GMessageContext(GMessageTarget* t, UINT m, WPARAM w, LPARAM l)
      : target(t), message(m), wparam(w), lparam(l) {}
  virtual ~GMessageContext() = default;

  void Redirect(GMessageTarget* to, UINT m, WPARAM w, LPARAM l) {
    target = to;
    message = m;
    wparam = w;
    lparam = l;
    redispatch = -1;
  }

  GMessageTarget* target;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  std::int16_t redispatch = 0;

  // The dispatcher's chain of contexts in flight (newest first), so that a
  // target's destruction can clear the target of a context still in use.
  GMessageContext* outer = nullptr;
};

class GMessageTarget {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  // While the object's platform window exists and it may receive messages.
  static constexpr std::uint32_t TargetAliveMarker = 0xAAFFCCEE;

  static const GMessageMapEntry kMessageMap[];
  static const GClassInfo kClassInfo;

  GMessageTarget() = default;
  GMessageTarget(const GMessageTarget&) = delete;
  GMessageTarget& operator=(const GMessageTarget&) = delete;

  virtual const GClassInfo* GetClassInfo() { return &kClassInfo; }
  // Hook run last by every level's Create: it runs once per class level, so
  // each override must tolerate being called repeatedly.
  virtual int OnCreate() { return 1; }
  virtual int Create(GScheme* scheme) { return 1; }
  virtual GScheme* GetScheme();
  // Marks the object dead, frees saved contexts, and withdraws the messages
  // still queued for it.
  virtual ~GMessageTarget();
  virtual int ReservedHook() { return 0; }
  // WM_NOTIFY; it never goes through the maps.
  virtual int OnNotify(WPARAM wparam, LPARAM lparam) { return 0; }
  // The map walk: 1 (or the handler's answer), -1 without a class record,
  // -2 when no map of the chain has an entry.
  virtual int OnMessage(UINT message, WPARAM wparam, LPARAM lparam);

  // Makes the context current for the delivery (saving an interrupted one)
  // and runs OnMessage. An object deleted by its own handler is not touched
  // after it; the safe way for a handler to end its object is the
  // application's DeleteLater, which waits until the dispatch has unwound.
  int Deliver(UINT message, WPARAM wparam, LPARAM lparam, GMessageContext* context);

  // The context of the delivery being handled; null between deliveries and
  // during a broadcast.
  GMessageContext* CurrentContext() const { return current_; }
  std::uint32_t AliveMarker() const { return alive_; }
  bool IsAlive() const { return alive_ == TargetAliveMarker; }
  void MarkAlive(bool alive) { alive_ = alive ? TargetAliveMarker : 0; }
  // Interrupted deliveries waiting on this object (for tests).
  int SavedContextCount() const;

 private:
  struct SavedContext {
    LUMENO_DEFAULT_HEAP_OPERATORS
    GMessageContext* context;
    SavedContext* next;
  };
  // One per delivery in progress, on the deliverer's stack: the destructor
  // marks them all, so that a delivery whose handler deleted the object
  // knows it.
  struct DeliveryGuard {
    bool gone;
    DeliveryGuard* outer;
  };

  DeliveryGuard* guards_ = nullptr;
  SavedContext* contextStack_ = nullptr;
  GMessageContext* current_ = nullptr;
  std::uint32_t alive_ = 0;
};

// ---------------------------------------------------------------------------
// Map machinery

namespace toolkit_detail {

template <typename F>
struct MemberFunction;
template <typename C, typename R, typename... A>
struct MemberFunction<R (C::*)(A...)> {
  using Class = C;
  static constexpr std::size_t kArity = sizeof...(A);
};

template <typename T>
T FromWord(std::uintptr_t word) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<T>(word);
  else
    return static_cast<T>(word);
}

// Calls a member handler with as many of (a, b, c) as it takes.
template <auto F, typename Object>
int CallMember(Object* self, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
  return [&]<typename C, typename R, typename... A>(R (C::*)(A...)) {
    const std::uintptr_t words[3] = {a, b, c};
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return static_cast<int>((self->*F)(FromWord<A>(words[I])...));
    }(std::index_sequence_for<A...>{});
  }(F);
}

template <auto F>
int MessageThunk(GMessageTarget* target, WPARAM wparam, LPARAM lparam) {
  using C = typename MemberFunction<decltype(F)>::Class;
  static_assert(MemberFunction<decltype(F)>::kArity <= 2, "handlers take (wparam, lparam)");
  return CallMember<F>(static_cast<C*>(target), wparam, static_cast<std::uintptr_t>(lparam), 0);
}

}  // namespace toolkit_detail

#define LUMENO_MESSAGE_MAP_CLASS()                   \
 public:                                             \
  static const GMessageMapEntry kMessageMap[];       \
  static const GClassInfo kClassInfo;                \
  const GClassInfo* GetClassInfo() override { return &kClassInfo; }

#define LUMENO_BEGIN_MESSAGE_MAP(Class, Base)                                  \
  constinit const GClassInfo Class::kClassInfo{&Base::kClassInfo, Class::kMessageMap}; \
  constinit const GMessageMapEntry Class::kMessageMap[] = {
#define LUMENO_ON_MESSAGE(message, member)                                \
  {static_cast<std::uint32_t>(message), 0, 0, kMessageSignatureWL, \
   &toolkit_detail::MessageThunk<member>},
#define LUMENO_END_MESSAGE_MAP() \
  {0, 0, 0, 0, nullptr}          \
  }                              \
  ;

#define LUMENO_EMPTY_MESSAGE_MAP(Class, Base) \
  LUMENO_BEGIN_MESSAGE_MAP(Class, Base)       \
  LUMENO_END_MESSAGE_MAP()
