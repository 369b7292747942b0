// The dispatcher: the one way messages reach toolkit objects. One window
// procedure (WindowProcedure) serves every toolkit window class and hands each
// platform message to the process's Dispatcher, which serves its delayed-
// message queue, finds the receiving object by window handle in its registry
// of live objects, keeps a modal window modal, lets the application swallow
// chosen messages, and sends the message into the object's maps. Objects also
// send each other messages through it, synchronously (Send) or delayed (Post).
#pragma once

#include <cstdint>

#include "foundation/hash_map.h"
#include "foundation/heap_handle.h"
#include "foundation/list.h"
#include "foundation/stack.h"
#include "foundation/vector.h"
#include "platform/win_user.h"
#include "toolkit/message_target.h"

// A stack of window handles with the top cached.
class GWindowStack {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  GWindowStack() = default;
  virtual ~GWindowStack() = default;
  // 1; the handle becomes the top.
  virtual int Push(HWND handle);
  // The handle removed, or null when empty.
  virtual HWND Pop();
  virtual HWND Top() { return top_; }
  virtual int IsNonEmpty() { return nonEmpty_; }
  virtual int IsOutside(HWND handle) = 0;

  int Count() const { return stack_.Count(); }

 protected:
  Stack<HWND> stack_;
  std::int16_t nonEmpty_ = 0;
  HWND top_ = nullptr;
};

// The modal windows, innermost on top.
class GModalWindowStack : public GWindowStack {
 public:
  // 0 when the stack is not empty and the handle is the top window or a window
  // inside it; -1 otherwise.
  int IsOutside(HWND handle) override;
};

// A set of message numbers.
class GMessageSet {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  GMessageSet() = default;
  virtual ~GMessageSet() = default;
  // 1, also when present already; -7 when memory fails.
  virtual int Add(UINT message);
  // 1 or 0.
  virtual int Contains(UINT message);
  // 1 when removed; -7 when absent.
  virtual int Remove(UINT message);
  virtual int IsAlwaysDelivered(UINT message) = 0;

  int IsNonEmpty() const { return nonEmpty_; }

 protected:
  Vector<UINT> numbers_;
  std::int16_t nonEmpty_ = 0;
};

// The messages the application holds back for every window.
class GMessageBlocker : public GMessageSet {
 public:
  // -1 for WM_GETTEXT, WM_PAINT, WM_ERASEBKGND, WM_TIMER and GM_HANDOVER: a
  // modal window never keeps these from other windows.
  int IsAlwaysDelivered(UINT message) override;
};

// One posted message.
struct DelayedMessage {
  LUMENO_DEFAULT_HEAP_OPERATORS

  GMessageTarget* target = nullptr;  // null: every registered object
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  DWORD due = 0;  // tick count at or after which it is delivered
};

// Pending delayed messages in due order (first in, first out on equal times).
using DelayedMessageQueue = List<DelayedMessage*>;
// Window handle -> target; an unknown handle yields null.
using LiveTargetRegistry = IntHashMap<GMessageTarget*>;

// Whether a due tick has come: by signed difference, so that the tick
// count's wrap after 49.7 days does not make future messages due at once.
constexpr bool TickReached(DWORD now, DWORD due) {
  return static_cast<std::int32_t>(now - due) >= 0;
}

class DispatcherBase {
 public:
  LUMENO_DEFAULT_HEAP_OPERATORS

  DispatcherBase();
  DispatcherBase(const DispatcherBase&) = delete;
  DispatcherBase& operator=(const DispatcherBase&) = delete;

  virtual int ProcessQueue() = 0;
  virtual ~DispatcherBase();
  virtual int Register(HWND handle, GMessageTarget* target) = 0;
  virtual int Unregister(HWND handle) = 0;
  virtual int Send(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam) = 0;
  virtual int Dispatch(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) = 0;
  virtual int SendOrBroadcast(GMessageTarget* target, UINT message, WPARAM wparam,
                              LPARAM lparam) = 0;
  virtual int Post(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam,
                   DWORD delay) = 0;

  // The application's modal stack and blocker (not owned); null detaches.
  void AttachModalStack(GModalWindowStack* stack, GMessageBlocker* blocker) {
    modalStack_ = stack;
    blocker_ = blocker;
  }
  GModalWindowStack* ModalStack() const { return modalStack_; }
  GMessageBlocker* Blocker() const { return blocker_; }

 protected:
  GModalWindowStack* modalStack_ = nullptr;
  GMessageBlocker* blocker_ = nullptr;
  LiveTargetRegistry registry_;
  DelayedMessageQueue queue_;
};

class Dispatcher : public DispatcherBase {
 public:
  // A redispatch chain longer than this is taken for a cycle and cut.
  static constexpr int kMaxRedispatch = 32;

  // Becomes the process's dispatcher when there is none.
  Dispatcher();
  // Frees every queued message; stops being the process's dispatcher.
  ~Dispatcher() override;

  // Delivers every due message; 1.
  int ProcessQueue() override;
  // 1; an existing entry for the handle takes the new target.
  int Register(HWND handle, GMessageTarget* target) override;
  // 1; the removed target no longer counts as alive.
  int Unregister(HWND handle) override;
  // The first delivery's answer; 0 for a null target or without memory for a
  // context. A handler's redispatch delivers the rewritten message once more;
  // the chain stops at a null, unregistered or dead target and after
  // kMaxRedispatch steps.
  int Send(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam) override;
  int Dispatch(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) override;
  // Send for a target; null: every registered object, with a null context; 1.
  int SendOrBroadcast(GMessageTarget* target, UINT message, WPARAM wparam,
                      LPARAM lparam) override;
  // 1; -7 without memory (the message is lost).
  int Post(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam,
           DWORD delay) override;

  // -1 and the head entry when it is due (removed from the queue); 0 otherwise.
  int PopDue(DelayedMessage* out);
  GMessageTarget* FindTarget(HWND handle) const { return registry_.Get(Key(handle)); }
  // Withdraws every queued message for the target and clears it from the
  // deliveries in flight (a target being destroyed).
  void ForgetTarget(GMessageTarget* target);
  // Paints the blocker swallowed are offered again (WM_PAINT unblocked).
  void ReofferSwallowedPaints();

  // Deletes the object once no delivery is under way any more: at once when
  // none is, else when the outermost one has unwound (a handler may end its
  // own object and still use it until it returns). From now on no message
  // reaches the object; its owner deleting it first is fine. 1; -7 for null
  // or without memory.
  int DeleteLater(GMessageTarget* target);
  // Objects waiting for DeleteLater.
  int PendingDeletions() const { return doomed_.Count(); }
  // Deliveries under way, and the holds of loops that keep using an object
  // across deliveries (a modal loop and its window).
  int Depth() const { return depth_; }
  // While one exists, a dispatch counts as under way: nothing asked for
  // with DeleteLater is deleted before it ends.
  class Hold {
   public:
    explicit Hold(Dispatcher* dispatcher);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    Dispatcher* dispatcher_;
  };

  int QueuedCount() const { return queue_.Count(); }
  int RegisteredCount() const { return registry_.Count(); }
  const LiveTargetRegistry& Registry() const { return registry_; }

 private:
  static std::intptr_t Key(HWND handle) { return reinterpret_cast<std::intptr_t>(handle); }
  // Depth bookkeeping; leaving the outermost level deletes what waits.
  void Enter() { ++depth_; }
  void Leave();
  void DeletePending();
  // The delivery of a message whose target the registry holds.
  bool Deliverable(GMessageTarget* target) const;
  void Broadcast(UINT message, WPARAM wparam, LPARAM lparam);

  // Contexts of the sends in flight, newest first.
  GMessageContext* inFlight_ = nullptr;
  // Handles whose dead object was reported once already.
  IntHashMap<int> reportedDead_{0, 16, 16, 0.75};
  // Handles whose WM_PAINT the blocker swallowed.
  Vector<HWND> swallowedPaints_;
  int depth_ = 0;
  bool deleting_ = false;
  // Waiting for the deliveries under way to unwind, in the order asked.
  List<GMessageTarget*> doomed_;
};

// The process's dispatcher; null before it is made and after it is gone.
Dispatcher* GetDispatcher();
void SetDispatcher(Dispatcher* dispatcher);

// Set to -1 before each dispatch, cleared by an answer 4; the main loop calls
// TranslateMessage only while it is set.
extern std::int16_t TranslateFlag;

// The procedure of every toolkit window class.
LRESULT WindowProcedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam);
