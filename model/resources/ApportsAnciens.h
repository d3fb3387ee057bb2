// The upgrades of the curriculum of older bases, run after a load by the upgrade list.
#pragma once

// The upgrade of bases older than 5.0.1: the contributions of a resource or of a cursus become contributions
// of a module named after the cursus (after the resource when it has none), found or created with an empty
// code and linked to the cursus of that name, found or created too (a resource without cursus gets
// it); a contribution that cannot be converted is deleted. Then each module contribution takes the
// typology of a course of its subject held by a class or a part of the module's first cursus.
void ConvertirApportsAnciens();
// The upgrade of bases older than 5.0.6: modules and cursus are activated when one exists.
void ActiverModulesEtCursusAnciens();
