// The roots of the class library: TObject, TPersistent and TComponent.
#pragma once

#include <vector>

namespace vcl {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
  // The class's name as the error report shows it.
  virtual const char* ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
 public:
  const char* ClassName() const override { return "TPersistent"; }
};

// A component belongs to its owner, which frees it; one without an owner lives until the
// program ends, when the class library frees it (see Halt).
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  const char* ClassName() const override { return "TComponent"; }
  TComponent* Owner() const { return owner_; }

 private:
  TComponent* owner_;
  std::vector<TComponent*> components_;
};

// Frees the components that have no owner, newest first. Part of the program's end.
void FreeUnownedComponents();

}  // namespace vcl
