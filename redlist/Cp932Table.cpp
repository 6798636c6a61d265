#include "redlist/Cp932Table.h"

const std::uint16_t Cp932DoubleByte[Cp932Leads][Cp932Trails] = {
#include "redlist/Cp932Table.inc"
};
