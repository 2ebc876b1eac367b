# solver
