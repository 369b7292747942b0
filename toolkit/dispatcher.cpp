#include "toolkit/dispatcher.h"

#include "toolkit/messages.h"

namespace {

Dispatcher* g_dispatcher = nullptr;

// One pass over the queue delivers at most this many messages, so that a
// handler which posts itself again at once cannot hold the loop for ever;
// the rest waits for the next pass.
constexpr int kMaxDeliveriesPerPass = 4096;

constexpr char16_t kDeadObjectText[] = u"Dispatcher : Trying to call dead object. skipping...";
constexpr char16_t kDeadObjectCaption[] = u"Ops! Critical error occured!";

struct RegisteredTarget {
  std::intptr_t key;
  GMessageTarget* target;
};

}  // namespace

std::int16_t TranslateFlag = -1;

Dispatcher* GetDispatcher() { return g_dispatcher; }
void SetDispatcher(Dispatcher* dispatcher) { g_dispatcher = dispatcher; }

// ---------------------------------------------------------------------------
// Window stacks and message sets

int GWindowStack::Push(HWND handle) {
  if (stack_.Push(handle) == 0) return kStatusInvalid;
  top_ = handle;
  nonEmpty_ = -1;
  return 1;
}

HWND GWindowStack::Pop() {
  HWND popped = stack_.Pop();
  top_ = stack_.Peek(0);
  nonEmpty_ = stack_.Count() > 0 ? -1 : 0;
  return popped;
}

int GModalWindowStack::IsOutside(HWND handle) {
  if (!IsNonEmpty()) return -1;
  if (handle == top_ || IsChild(top_, handle)) return 0;
  return -1;
}

int GMessageSet::Add(UINT message) {
  if (Contains(message) == 1) return 1;
  if (numbers_.Push(message) == 0) return kStatusInvalid;
  nonEmpty_ = -1;
  return 1;
}

int GMessageSet::Contains(UINT message) {
  for (int i = 0; i < numbers_.Count(); ++i)
    if (numbers_[i] == message) return 1;
  return 0;
}

int GMessageSet::Remove(UINT message) {
  for (int i = 0; i < numbers_.Count(); ++i) {
    if (numbers_[i] != message) continue;
    for (int j = i + 1; j < numbers_.Count(); ++j) numbers_[j - 1] = numbers_[j];
    numbers_.Resize(numbers_.Count() - 1);
    nonEmpty_ = numbers_.Count() > 0 ? -1 : 0;
    return 1;
  }
  return kStatusInvalid;
}

int GMessageBlocker::IsAlwaysDelivered(UINT message) {
  // A second start's hand-over (its file comes as WM_COPYDATA) must not be
  // lost while a modal window runs; its receiver keeps it until the modal
  // work has ended. A close request (WM_CLOSE, as a signal makes it) ends the
  // program from any loop.
  return message == WM_GETTEXT || message == WM_PAINT || message == WM_ERASEBKGND ||
                 message == WM_TIMER || message == GM_HANDOVER || message == WM_COPYDATA ||
                 message == WM_CLOSE
             ? -1
             : 0;
}

// ---------------------------------------------------------------------------
// Dispatcher

DispatcherBase::DispatcherBase() : registry_(nullptr, 64, 64, 0.75) {}

DispatcherBase::~DispatcherBase() {
  for (auto* node = queue_.FirstNode(); node != queue_.Sentinel(); node = node->next)
    delete node->item;
  queue_.Clear();
}

Dispatcher::Dispatcher() {
  if (g_dispatcher == nullptr) g_dispatcher = this;
}

Dispatcher::~Dispatcher() {
  // What waited for an unwinding that will not come goes now.
  depth_ = 0;
  DeletePending();
  // Objects outliving the dispatcher reach it no more.
  if (g_dispatcher == this) g_dispatcher = nullptr;
  for (GMessageContext* c = inFlight_; c != nullptr; c = c->outer) c->target = nullptr;
}

int Dispatcher::Register(HWND handle, GMessageTarget* target) {
  return registry_.Put(Key(handle), target) != 0 ? 1 : kStatusInvalid;
}

int Dispatcher::Unregister(HWND handle) {
  GMessageTarget* target = registry_.Remove(Key(handle));
  if (target != nullptr) target->MarkAlive(false);
  reportedDead_.Remove(Key(handle));
  return 1;
}

bool Dispatcher::Deliverable(GMessageTarget* target) const {
  return target != nullptr && target->IsAlive();
}

int Dispatcher::Send(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam) {
  if (target == nullptr) return 0;
  auto* context = new GMessageContext(target, message, wparam, lparam);
  if (context == nullptr) return 0;
  Enter();
  context->outer = inFlight_;
  inFlight_ = context;
  const int result = target->Deliver(message, wparam, lparam, context);
  // Forwarded deliveries: their answers are not kept. A chain that does not
  // end is a cycle and is cut.
  for (int hops = 0; context->redispatch != 0; ++hops) {
    context->redispatch = 0;
    GMessageTarget* next = context->target;
    if (hops >= kMaxRedispatch || !Deliverable(next)) break;
    next->Deliver(context->message, context->wparam, context->lparam, context);
  }
  // Nested sends have unlinked theirs, so this one is the newest.
  inFlight_ = context->outer;
  delete context;
  Leave();
  return result;
}

void Dispatcher::Broadcast(UINT message, WPARAM wparam, LPARAM lparam) {
  // Handlers may create or destroy windows: walk a copy, and deliver only to
  // objects still registered under the same handle.
  Vector<RegisteredTarget> targets(registry_.Count() > 0 ? registry_.Count() : 1);
  HashMapCursor cursor(registry_);
  for (int more = cursor.First(); more != 0; more = cursor.Next())
    targets.Push(RegisteredTarget{cursor.Key(), cursor.Value()});
  Enter();
  for (int i = 0; i < targets.Count(); ++i) {
    GMessageTarget* target = targets[i].target;
    if (registry_.Get(targets[i].key) != target || !Deliverable(target)) continue;
    target->Deliver(message, wparam, lparam, nullptr);
  }
  Leave();
}

int Dispatcher::SendOrBroadcast(GMessageTarget* target, UINT message, WPARAM wparam,
                                LPARAM lparam) {
  if (target != nullptr) return Send(target, message, wparam, lparam);
  Broadcast(message, wparam, lparam);
  return 1;
}

int Dispatcher::Post(GMessageTarget* target, UINT message, WPARAM wparam, LPARAM lparam,
                     DWORD delay) {
  auto* entry = new DelayedMessage;
  if (entry == nullptr) return kStatusInvalid;
  entry->target = target;
  entry->message = message;
  entry->wparam = wparam;
  entry->lparam = lparam;
  entry->due = GetTickCount() + delay;
  // After the last entry due at or before it: equal times keep posting order.
  int index = queue_.Count() - 1;
  for (auto* node = queue_.LastNode(); node != queue_.Sentinel(); node = node->prev, --index)
    if (TickReached(entry->due, node->item->due)) break;
  int ok;
  if (index == queue_.Count() - 1) {
    ok = queue_.Append(entry);
  } else {
    queue_.Seek(index + 1);
    ok = queue_.InsertBeforeCursor(entry);
  }
  if (ok == 0) {
    delete entry;
    return kStatusInvalid;
  }
  return 1;
}

int Dispatcher::PopDue(DelayedMessage* out) {
  if (queue_.Count() == 0 || out == nullptr) return 0;
  DelayedMessage* head = queue_.FirstNode()->item;
  if (!TickReached(GetTickCount(), head->due)) return 0;
  queue_.Seek(0);
  queue_.RemoveAtCursor();
  *out = *head;
  delete head;
  return -1;
}

int Dispatcher::ProcessQueue() {
  DelayedMessage message;
  for (int n = 0; n < kMaxDeliveriesPerPass && PopDue(&message) != 0; ++n) {
    if (message.target != nullptr)
      Send(message.target, message.message, message.wparam, message.lparam);
    else
      Broadcast(message.message, message.wparam, message.lparam);
  }
  return 1;
}

void Dispatcher::ForgetTarget(GMessageTarget* target) {
  if (target == nullptr) return;
  // Deleted before its turn came: it is not deleted again.
  for (doomed_.Seek(0); !doomed_.AtSentinel();) {
    if (doomed_.CursorItem() == target)
      doomed_.RemoveAtCursor();
    else
      doomed_.StepNext();
  }
  for (int i = 0; i < queue_.Count();) {
    queue_.Seek(i);
    DelayedMessage* entry = queue_.CursorItem();
    if (entry->target == target) {
      queue_.RemoveAtCursor();
      delete entry;
    } else {
      ++i;
    }
  }
  for (GMessageContext* c = inFlight_; c != nullptr; c = c->outer)
    if (c->target == target) c->target = nullptr;
  // A registration the object's own teardown did not remove.
  Vector<std::intptr_t> stale(4);
  HashMapCursor cursor(registry_);
  for (int more = cursor.First(); more != 0; more = cursor.Next())
    if (cursor.Value() == target) stale.Push(cursor.Key());
  for (int i = 0; i < stale.Count(); ++i) registry_.Remove(stale[i]);
}

int Dispatcher::DeleteLater(GMessageTarget* target) {
  if (target == nullptr) return kStatusInvalid;
  for (auto* n = doomed_.FirstNode(); n != doomed_.Sentinel(); n = n->next)
    if (n->item == target) return 1;
  if (doomed_.Append(target) == 0) return kStatusInvalid;
  // No message reaches it any more: it is unregistered (which also ends a
  // forwarding chain aimed at it) and its queued messages are withdrawn.
  Vector<std::intptr_t> keys(2);
  HashMapCursor cursor(registry_);
  for (int more = cursor.First(); more != 0; more = cursor.Next())
    if (cursor.Value() == target) keys.Push(cursor.Key());
  for (int i = 0; i < keys.Count(); ++i) Unregister(reinterpret_cast<HWND>(keys[i]));
  for (int i = 0; i < queue_.Count();) {
    queue_.Seek(i);
    DelayedMessage* entry = queue_.CursorItem();
    if (entry->target == target) {
      queue_.RemoveAtCursor();
      delete entry;
    } else {
      ++i;
    }
  }
  if (depth_ == 0) DeletePending();
  return 1;
}

void Dispatcher::Leave() {
  if (--depth_ == 0 && doomed_.Count() > 0) DeletePending();
}

void Dispatcher::DeletePending() {
  // A destructor that asks for more deletions adds to the list being worked.
  if (deleting_) return;
  deleting_ = true;
  while (doomed_.Count() > 0 && depth_ == 0) {
    doomed_.Seek(0);
    GMessageTarget* target = doomed_.CursorItem();
    doomed_.RemoveAtCursor();
    delete target;
  }
  deleting_ = false;
}

Dispatcher::Hold::Hold(Dispatcher* dispatcher) : dispatcher_(dispatcher) {
  if (dispatcher_ != nullptr) dispatcher_->Enter();
}

Dispatcher::Hold::~Hold() {
  // The dispatcher may have gone meanwhile (a test tearing down early).
  if (dispatcher_ != nullptr && GetDispatcher() == dispatcher_) dispatcher_->Leave();
}

void Dispatcher::ReofferSwallowedPaints() {
  for (int i = 0; i < swallowedPaints_.Count(); ++i) {
    HWND handle = swallowedPaints_[i];
    RECT r;
    // Adding the pending area again makes the platform hand the paint out.
    if (IsWindow(handle) && GetUpdateRect(handle, &r, FALSE)) InvalidateRect(handle, &r, FALSE);
  }
  swallowedPaints_.Clear();
}

int Dispatcher::Dispatch(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  // Timers only serve the delayed queue; no object sees them directly.
  if (message == WM_TIMER) {
    ProcessQueue();
    return 0;
  }
  if (blocker_ != nullptr && blocker_->IsNonEmpty() && blocker_->Contains(message) == 1) {
    if (message == WM_PAINT) {
      bool known = false;
      for (int i = 0; i < swallowedPaints_.Count() && !known; ++i)
        known = swallowedPaints_[i] == handle;
      if (!known) swallowedPaints_.Push(handle);
    }
    return 1;
  }
  ProcessQueue();
  GMessageTarget* target = FindTarget(handle);
  if (target == nullptr) return kStatusNoTarget;
  if (!target->IsAlive()) {
    // Said once per window; default processing then keeps the platform's
    // state right (a paint is validated, not asked for again and again).
    if (!reportedDead_.Contains(Key(handle))) {
      reportedDead_.Put(Key(handle), 1);
      MessageBoxW(nullptr, kDeadObjectText, kDeadObjectCaption, MB_OK);
    }
    return kStatusNoTarget;
  }
  if (modalStack_ != nullptr && modalStack_->IsNonEmpty()) {
    HWND top = modalStack_->Top();
    if (message == WM_ACTIVATE) {
      if (handle == top || LOWORD(wparam) == WA_INACTIVE) return 0;
      SetActiveWindow(top);
      return 1;
    }
    const bool always = blocker_ != nullptr && blocker_->IsAlwaysDelivered(message) != 0;
    if (!always && modalStack_->IsOutside(handle) != 0) return 1;
  }
  return Send(target, message, wparam, lparam);
}

LRESULT WindowProcedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  Dispatcher* dispatcher = GetDispatcher();
  if (dispatcher == nullptr) return DefWindowProcW(handle, message, wparam, lparam);
  TranslateFlag = -1;
  switch (dispatcher->Dispatch(handle, message, wparam, lparam)) {
    case kStatusOk:
      return 0;
    case kStatusReturnOne:
      return 1;
    case kStatusReturnMinus:
      return -1;
    case kStatusNoTranslate:
      TranslateFlag = 0;
      return 0;
    default:
      return DefWindowProcW(handle, message, wparam, lparam);
  }
}
