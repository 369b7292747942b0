/*
 * Keeps the registered consumers on a doubly linked list threaded through the objects themselves,
 * so the registry never allocates.
 */
#include "foundation/memory_consumer.h"

#include <cstdint>

namespace {
MemoryConsumer* gHead = nullptr;
int gCount = 0;
}  // namespace

MemoryConsumer::MemoryConsumer() { RegisterMemoryConsumer(this); }

MemoryConsumer::~MemoryConsumer() { UnregisterMemoryConsumer(this); }

int RegisterMemoryConsumer(MemoryConsumer* consumer) {
  // A second registration changes nothing; linking a node twice would make a cycle.
  for (MemoryConsumer* c = gHead; c != nullptr; c = c->regNext_) {
    if (c == consumer) return -1;
  }
  consumer->regPrev_ = nullptr;
  consumer->regNext_ = gHead;
  if (gHead != nullptr) gHead->regPrev_ = consumer;
  gHead = consumer;
  ++gCount;
  return -1;
}

int UnregisterMemoryConsumer(MemoryConsumer* consumer) {
  // An object that is not on the list, such as one already removed by hand, is left alone.
  for (MemoryConsumer* c = gHead; c != nullptr; c = c->regNext_) {
    if (c != consumer) continue;
    if (c->regPrev_ != nullptr)
      c->regPrev_->regNext_ = c->regNext_;
    else
      gHead = c->regNext_;
    if (c->regNext_ != nullptr) c->regNext_->regPrev_ = c->regPrev_;
    c->regNext_ = c->regPrev_ = nullptr;
    --gCount;
    return -1;
  }
  return 0;
}

int RegisteredConsumerCount() { return gCount; }

int FreeConsumerMemory(int level) {
  int result = 0;
  for (MemoryConsumer* c = gHead; c != nullptr;) {
    // Read before the call, because a consumer that unregisters itself in FreeMemory has its links
    // cleared.
    MemoryConsumer* next = c->regNext_;
    result |= c->FreeMemory(level);
    c = next;
  }
  return static_cast<std::int16_t>(result);
}
