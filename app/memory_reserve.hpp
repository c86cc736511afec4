// Memory that runs out: before the run is made, the start-up failure of
// that name; once it is made, a reserve given back so that the run's failure
// can be raised and reported. main takes the reserve, makes the run,
// then hands the reserve to the run, in that order: an allocation of the run
// that fails is a run that could not start, one after it is the run's own.
#pragma once

namespace tavrel {

// Takes the reserve; from now on an allocation that fails gives the start-up
// report and ends the process, as does a reserve that cannot be had.
void take_memory_reserve();

// From now on the first allocation that fails gives the reserve back and is
// tried again; the next one throws, and its exception finds room.
void hand_the_reserve_to_the_run();

}  // namespace tavrel
