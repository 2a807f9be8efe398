// Notes each change of an entity as "attribute" or "attribute[key]", and may react to it.
#pragma once

#include <Kiv/Entity.h>
#include <Kiv/GenericIf.h>

#include <functional>
#include <string>
#include <vector>

namespace Support {

class Listener : public Kiv::GenericNotifiee {
 public:
  using Reaction = std::function<void(std::string const& change)>;

  explicit Listener(Kiv::Ptr<Kiv::Entity const> const& entity, Reaction reaction = {})
      : reaction_(std::move(reaction)) {
    notifierIs(entity);
  }

  /// The changes since the last call.
  std::vector<std::string> heard() { return std::exchange(heard_, {}); }

 private:
  void onAttribute(Kiv::KivAttr const& attr, Kiv::Generic const& key) override {
    std::string change = attr.name;
    if (key) {
      bool const displayed = key->type()->attr("toStrep");
      change += '[' + (displayed ? key->call("toStrep")->as<Kiv::String>() : key->strRep()).stdString() + ']';
    }
    heard_.push_back(change);
    if (reaction_) reaction_(change);
  }

  Reaction reaction_;
  std::vector<std::string> heard_;
};

}  // namespace Support
