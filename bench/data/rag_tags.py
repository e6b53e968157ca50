"""rag_tags$ over 10,000 notes that all carry two tags, as plain Python."""
import ragbench

ragbench.tags(10000)
