// The base interface of every framework object: identity query and
// reference counting.
#pragma once

#include <cstdint>

class cIGZUnknown {
 public:
  // The identifier that every framework object answers to.
  static constexpr uint32_t kInterfaceId = 1;

  // When this object offers the interface |interface_id|, stores it in
  // |out|, adds a reference and returns true; otherwise returns false and
  // leaves |out| alone.
  virtual bool QueryInterface(uint32_t interface_id, void** out) = 0;
  // Adds a reference; returns the new count.
  virtual uint32_t AddRef() = 0;
  // Drops a reference. At a count of 0 or 1 the object destroys itself
  // (it must have been made with new) and 0 is returned.
  virtual uint32_t Release() = 0;

 protected:
  ~cIGZUnknown() = default;
};
