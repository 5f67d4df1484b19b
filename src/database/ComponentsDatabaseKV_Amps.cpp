// Category "Amps" of the component registry: the amplifiers and the cabinet head.
//
// How a type joins: every row below is one component type, in the order of
// the category's icons in the component box. A new type adds its header
// here and its row; nothing else changes. A class with a static getName() gives its display name through it, so that
// component and registry show the same name.

#include "src/database/ComponentsDatabaseKV_DB.h"

#include "src/components/AC30/AC30_COMP.h"
#include "src/components/Bassman/Bassman_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/components/Fender/Fender_COMP.h"
#include "src/components/RadoZev/RadoZev_COMP.h"
#include "src/components/Rectifier/Rectifier_COMP.h"
#include "src/components/SVT/SVT_COMP.h"
#include "src/components/Zedo800/Zedo800_COMP.h"
#include "src/components/Zeruz/Zeruz_COMP.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerAmps()
{
    add<COMP::CabinetHead>("Cabinet Head", 11000, 110, 111, 109, 112, "Amps", "CabinetsAndMics.cid");
    add<COMP::Bassman>("Videdavu", 62000, 395, 396, 394, 397, "Amps", "Bassman.cid");
    add<COMP::AC30>("DA Rir", 38000, 5, 6, 4, 16, "Amps", "DA Rir.cid");
    add<COMP::Fender>("Daruz Uvi", 30000, 222, 223, 221, 199, "Amps", "Darez Idazer.cid");
    add<COMP::Zeruz>("Zeruz Amp", 34000, 286, 287, 285, 288, "Amps", "Zeruz.cid");
    add<COMP::RadoZev>(COMP::RadoZev::getName(), 49000, 333, 334, 332, 335, "Amps", "RadoZev.cid");
    add<COMP::Zedo800>("Zedo 800", 56000, 355, 356, 354, 357, "Amps", "Zedo800.cid");
    add<COMP::Rectifier>("Vezavadez Amp", 16000, 118, 119, 117, 78, "Amps", "Instant Vezavadez.cid");
    add<COMP::SVT>("DadiZO", 54000, 348, 349, 347, 350, "Amps", "SVT.cid");
}

} // namespace QZ::VANE::DB
