/*
 * Finds and runs the handler for a message, and keeps track of nested deliveries on one target.
 * Deliver records the context and calls OnMessage, which searches the class records from derived
 * to base. The saved contexts and guards form two lists that must unwind in step with the calls,
 * even when a handler deletes its object.
 */
#include "toolkit/message_target.h"

#include "toolkit/dispatcher.h"
#include "toolkit/messages.h"
#include "toolkit/scheme.h"

constinit const GMessageMapEntry GMessageTarget::kMessageMap[] = {{0, 0, 0, 0, nullptr}};
constinit const GClassInfo GMessageTarget::kClassInfo{nullptr, GMessageTarget::kMessageMap};

const GMessageMapEntry* FindMessageMapEntry(const GMessageMapEntry* map, std::uint32_t message,
                                            std::uint32_t code, std::uint32_t id,
                                            std::uint32_t signature) {
  if (map == nullptr) return nullptr;
  for (const GMessageMapEntry* e = map; e->signature != 0; ++e) {
    // A zero in the query is a wildcard. OnMessage gives only the message number, so the first
    // entry with that number wins.
    if ((message == 0 || message == e->message) && (code == 0 || code == e->code) &&
        (id == 0 || id == e->id) && (signature == 0 || signature == e->signature))
      return e;
  }
  return nullptr;
}

GScheme* GMessageTarget::GetScheme() { return &DefaultScheme; }

GMessageTarget::~GMessageTarget() {
  // Deliveries in progress on this object must not touch it any more.
  for (DeliveryGuard* g = guards_; g != nullptr; g = g->outer) g->gone = true;
  alive_ = 0;
  while (contextStack_ != nullptr) {
    SavedContext* next = contextStack_->next;
    delete contextStack_;
    contextStack_ = next;
  }
  current_ = nullptr;
  // Messages still queued for this object, or a forwarded delivery aimed at
  // it, must not reach freed memory.
  if (Dispatcher* dispatcher = GetDispatcher()) dispatcher->ForgetTarget(this);
}

int GMessageTarget::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) return OnNotify(wparam, lparam);
  const GClassInfo* record = GetClassInfo();
  if (record == nullptr) return kStatusNoClassInfo;
  for (; record != nullptr; record = record->parent) {
    const GMessageMapEntry* entry = FindMessageMapEntry(record->map, message, 0, 0, 0);
    // The handler may have deleted this object, so its answer goes straight back without touching
    // a member.
    if (entry != nullptr) return entry->handler(this, wparam, lparam);
  }
  return kStatusNotHandled;
}

int GMessageTarget::Deliver(UINT message, WPARAM wparam, LPARAM lparam,
                            GMessageContext* context) {
  SavedContext* saved = nullptr;
  // A null current_ means no delivery, or a broadcast, is interrupted; nothing is saved and the
  // end resets it to null.
  if (current_ != nullptr) {
    saved = new SavedContext{current_, contextStack_};
    // Without memory the older context is simply not restored.
    if (saved != nullptr) contextStack_ = saved;
  }
  current_ = context;
  DeliveryGuard guard{false, guards_};
  guards_ = &guard;
  const int result = OnMessage(message, wparam, lparam);
  // Deleted by its own handler: the saved contexts went with it.
  if (guard.gone) return result;
  guards_ = guard.outer;
  // If context A is interrupted by B, A is pushed and B becomes current; when B's handler returns,
  // A is popped and current again.
  if (saved != nullptr && contextStack_ == saved) {
    current_ = saved->context;
    contextStack_ = saved->next;
    delete saved;
  } else {
    current_ = nullptr;
  }
  return result;
}

int GMessageTarget::SavedContextCount() const {
  int n = 0;
  for (const SavedContext* s = contextStack_; s != nullptr; s = s->next) ++n;
  return n;
}
