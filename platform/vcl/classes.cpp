#include "platform/vcl/classes.h"

#include <algorithm>

namespace vcl {
namespace {

std::vector<TComponent*>& unowned() {
  static std::vector<TComponent*> components;
  return components;
}

void forget(std::vector<TComponent*>& list, TComponent* component) {
  list.erase(std::remove(list.begin(), list.end(), component), list.end());
}

}  // namespace

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  (owner ? owner->components_ : unowned()).push_back(this);
}

TComponent::~TComponent() {
  while (!components_.empty()) delete components_.back();
  forget(owner_ ? owner_->components_ : unowned(), this);
}

void FreeUnownedComponents() {
  while (!unowned().empty()) delete unowned().back();
}

}  // namespace vcl
