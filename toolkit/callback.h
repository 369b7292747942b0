// GCallback: a member operation of some object, stored by the control (or
// window) that calls it; it is called only when both the function and the
// object are set.
//
//   button->SetOnClick(GCallback::Of<&MyDialog::OnOk>(dialog));
//   callback.Call();            // -> dialog->OnOk(...)
//
// The member takes up to three integer or pointer arguments, given to Call;
// missing ones are 0.
#pragma once

#include <cstdint>

#include "toolkit/message_target.h"

class GCallback {
 public:
  using Thunk = int (*)(void* object, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c);

  constexpr GCallback() = default;
  constexpr GCallback(Thunk function, void* object) : function_(function), object_(object) {}

  template <auto F>
  static GCallback Of(typename toolkit_detail::MemberFunction<decltype(F)>::Class* object) {
    using C = typename toolkit_detail::MemberFunction<decltype(F)>::Class;
    static_assert(toolkit_detail::MemberFunction<decltype(F)>::kArity <= 3,
                  "callbacks take at most three arguments");
    return GCallback(
        [](void* o, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
          return toolkit_detail::CallMember<F>(static_cast<C*>(o), a, b, c);
        },
        static_cast<void*>(object));
  }

  bool IsSet() const { return function_ != nullptr && object_ != nullptr; }
  // The member's answer; 0 when the callback is not set.
  int Call(std::uintptr_t a = 0, std::uintptr_t b = 0, std::uintptr_t c = 0) const {
    return IsSet() ? function_(object_, a, b, c) : 0;
  }
  void* Object() const { return object_; }
  void Clear() {
    function_ = nullptr;
    object_ = nullptr;
  }

 private:
  Thunk function_ = nullptr;
  void* object_ = nullptr;
};
