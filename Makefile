# Developer shortcuts for the two project scripts.
.PHONY: run test bench
run:
	./run
test:
	./test
bench:
	tools/bench.sh
