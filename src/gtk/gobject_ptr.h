// Ownership helpers for GObject references and signal connections, so every
// reference has an owner and every handler is disconnected before the object
// it points into goes away.
#pragma once

#include <glib-object.h>

#include <utility>

namespace qingchuan::gtk {

/// Owns one strong reference.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  /// Takes over a reference the caller owns (a "transfer full" return value).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  /// Adds a reference of its own.
  static GObjectPtr ref(T* object) {
    if (object) g_object_ref(object);
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  ~GObjectPtr() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset(T* object = nullptr) {
    if (object_) g_object_unref(object_);
    object_ = object;
  }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

/// One signal handler, disconnected when this is destroyed. The instance must
/// outlive the connection, or have been finalised already (a weak pointer
/// tells).
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {
    g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this == &other) return *this;
    disconnect();
    if (other.instance_) {
      g_object_remove_weak_pointer(G_OBJECT(other.instance_), &other.instance_);
      instance_ = std::exchange(other.instance_, nullptr);
      id_ = std::exchange(other.id_, 0);
      g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    if (!instance_) return;
    g_signal_handler_disconnect(instance_, id_);
    g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
    instance_ = nullptr;
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

/// Connects a handler and returns the connection that owns it.
template <typename Handler>
SignalConnection connect(gpointer instance, const char* signal, Handler handler, gpointer data) {
  return {instance, g_signal_connect(instance, signal, G_CALLBACK(handler), data)};
}

}  // namespace qingchuan::gtk
