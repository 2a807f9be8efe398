// Uses no symbol of libBgpCommon, so a linker that drops unused libraries must be told to keep that one.
#include <Kiv/GenericIf.h>

#include <iostream>

int main() {
  Kiv::Generic const value = Kiv::newInstance("Routing::Bgp::LocalPref", {Kiv::generic(200u)});
  std::cout << value->type()->name << ' ' << value->strRep() << '\n';
}
