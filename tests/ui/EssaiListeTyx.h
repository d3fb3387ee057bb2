// What the list control's tests share: a small list of known geometry.
#pragma once

#include "ui/ListeTyx.h"

namespace essai_liste {

// A list of 30 rows of 20 pixels and 5 columns of 40, without frame or bars, 200 by 200: one fixed
// row, one fixed column on each side. Row r spans y 21r to 21r + 19, column c x 41c to 41c + 39.
struct ListeEssai {
  TTyxDrawList Liste;
  ListeEssai() {
    Liste.SetBorderStyle(TBorderStyle::bsNone);
    Liste.SetScrollBars(TScrollStyle::ssNone);
    Liste.SetDefaultColWidth(40);
    Liste.SetDefaultRowHeight(20);
    Liste.SetRowCount(30);
    Liste.SetRightFixedCols(1);
    Liste.resize(200, 200);
    Liste.show();
  }
};

}  // namespace essai_liste
