// What a table copy hands to each champ and to the champ's value array: the two bases and the two
// tables of the copy.
#pragma once

#include "containers/Parametres.h"

class TBase;
class TCustomTable;

// A typed value created collectable (the collector frees it at the next turn of the message loop
// unless its owner frees it first). Not recreated by name: its fields are references.
class TParametreAssignationChamp : public TCustomParametre {
  KY_CLASSE_FABRIQUE(TParametreAssignationChamp, TCustomParametre, nullptr)
 public:
  TParametreAssignationChamp(TBase* BaseSource, TBase* BaseDestination, TCustomTable* TableSource,
                             TCustomTable* TableDestination)
      : TCustomParametre({}, true),
        FBaseSource(BaseSource),
        FBaseDestination(BaseDestination),
        FTableSource(TableSource),
        FTableDestination(TableDestination) {}

  TBase* BaseSource() const { return FBaseSource; }
  TBase* BaseDestination() const { return FBaseDestination; }
  // The table copied from.
  TCustomTable* TableSource() const { return FTableSource; }
  // The table copied to.
  TCustomTable* TableDestination() const { return FTableDestination; }

 private:
  TBase* FBaseSource;
  TBase* FBaseDestination;
  TCustomTable* FTableSource;
  TCustomTable* FTableDestination;
};
