// The root of the objects that a list row can carry.
//
// The old window framework let every list-box and combo-box row hold a pointer
// to an object of this class. Ours holds nothing and does nothing: it gives the
// entries a common base and a virtual destructor. No Qt here.
#pragma once

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;

  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  TObject(TObject&&) = delete;
  TObject& operator=(TObject&&) = delete;
};
