-- gongyong.mdb: common reference data (material catalogue, machine-hour quotas, standard items,
-- standard mixes, heading labels, altitude coefficients), shared by every project.
PRAGMA user_version = 1;
