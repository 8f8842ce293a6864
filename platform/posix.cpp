// POSIX implementation of the platform seam (to come).
