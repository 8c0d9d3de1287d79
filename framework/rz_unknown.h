// The identity query and reference counting shared by the framework's
// implementation classes, for an implementation of |Interface|.
#pragma once

#include <cstdint>

#include "framework/igz_unknown.h"

template <typename Interface>
class cRZUnknown : public Interface {
 public:
  bool QueryInterface(uint32_t interface_id, void** out) override {
    if (interface_id != Interface::kInterfaceId &&
        interface_id != cIGZUnknown::kInterfaceId) {
      return false;
    }
    *out = static_cast<Interface*>(this);
    AddRef();
    return true;
  }

  uint32_t AddRef() override { return ++reference_count_; }

  uint32_t Release() override {
    if (reference_count_ <= 1) {
      delete this;
      return 0;
    }
    return --reference_count_;
  }

  virtual ~cRZUnknown() = default;

 protected:
  cRZUnknown() = default;
  // A copy is a new object: it starts without references, and assignment
  // leaves the references of the target as they are.
  cRZUnknown(const cRZUnknown&) : Interface() {}
  cRZUnknown& operator=(const cRZUnknown&) { return *this; }

 private:
  uint32_t reference_count_ = 0;
};
