#pragma once

#include <any>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace engine {

/// Finds a shared controller by its type (one instance per type). The application context owns
/// the application's one registry.
class ObjectRegistry {
 public:
  template <class T>
  std::shared_ptr<T> put(std::shared_ptr<T> object) {
    objects_[typeid(T)] = object;
    return object;
  }
  /// The registered instance of T, or nullptr.
  template <class T>
  std::shared_ptr<T> find() const {
    auto it = objects_.find(typeid(T));
    if (it == objects_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }
  template <class T>
  void remove() {
    objects_.erase(typeid(T));
  }
  void clear() { objects_.clear(); }

 private:
  std::unordered_map<std::type_index, std::any> objects_;
};

}  // namespace engine
