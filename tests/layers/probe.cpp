// One include, compiled with the include roots of one layer's library (tests/layers.cmake):
// a header of that layer or one below is found, a header of a higher layer is not.
#include PROBE_HEADER
