// The order in which the library's three units register their types as it is loaded.
#pragma once

#define BGP_MODEL_UNIT [[gnu::constructor(201)]]
#define BGP_GROUP_UNIT [[gnu::constructor(202)]]
#define BGP_COPY_UNIT [[gnu::constructor(203)]]
