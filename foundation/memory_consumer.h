// Objects that can give memory back when the allocators run short (the font
// manager, each open document). Construction registers the object, destruction
// unregisters it.
#pragma once

class MemoryConsumer {
 public:
  MemoryConsumer();
  MemoryConsumer(const MemoryConsumer&) = delete;
  MemoryConsumer& operator=(const MemoryConsumer&) = delete;
  virtual ~MemoryConsumer();

  // Level 0: drop caches; level -1: free everything that can be made again.
  // Non-zero when something was freed. May be called at any point where the
  // program allocates.
  virtual int FreeMemory(int level) = 0;

 private:
  friend int RegisterMemoryConsumer(MemoryConsumer*);
  friend int UnregisterMemoryConsumer(MemoryConsumer*);
  friend int FreeConsumerMemory(int);
  // Registry links (newest first), kept in the object so that registering
  // cannot fail.
  MemoryConsumer* regNext_ = nullptr;
  MemoryConsumer* regPrev_ = nullptr;
};

int RegisterMemoryConsumer(MemoryConsumer* consumer);    // -1
int UnregisterMemoryConsumer(MemoryConsumer* consumer);  // -1 when found, else 0
int RegisteredConsumerCount();

// OR of FreeMemory(level) of every registered consumer, newest first.
int FreeConsumerMemory(int level);
